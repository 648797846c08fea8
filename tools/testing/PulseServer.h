// A PulseAudio server of the test's own for the music tests: one null sink
// or more on a socket in a private folder, never the user's server. Tones are
// played into a sink with pacat, the settings changed with pactl; both talk
// to this server only.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/testing/TestEnvironment.h"

namespace QuillonTesting {

class PrivatePulseServer {
public:
    // Starts pulseaudio with a null sink of each name (the first is the
    // default output) and waits until it answers. Not up when pulseaudio or
    // pactl is missing or the server does not start.
    explicit PrivatePulseServer(const std::vector<std::string>& sinks = {"quillon_a"});
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    bool IsUp() const { return m_up; }
    // The server address for clients and PULSE_SERVER ("unix:<socket>").
    std::string Server() const { return "unix:" + m_socket; }

    // Plays `seconds` of a 440 Hz sine of `amplitude` (0..1 of full scale)
    // into `sink` and waits until it has been played.
    bool PlayTone(const std::string& sink, double amplitude, double seconds) const;
    // The same without waiting: the player's process id (-1 on failure).
    // StopTone ends it at once.
    pid_t StartTone(const std::string& sink, double amplitude, double seconds) const;
    static void StopTone(pid_t player);

    // pactl against this server; true when it succeeded.
    bool Pactl(std::vector<std::string> args) const;

private:
    // The raw tone file pacat plays (made once per amplitude and length).
    std::filesystem::path ToneFile(double amplitude, double seconds) const;

    TempDir m_folder;
    std::string m_socket;
    pid_t m_pid = -1;
    bool m_up = false;
};

} // namespace QuillonTesting
