// Catches the fault log's lines for one test: installs a sink while it
// lives and puts the earlier one back when it goes. Lines read
// "<fault>: <what>", as the log names the fault ("device", "input file",
// "program"). Any thread may log while it is installed.
#pragma once

#include "common/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace QuillonTesting {

class LogCapture {
public:
    LogCapture() {
        m_previous = Common::SetLogSink([this](Common::Fault fault, std::string_view what) {
            std::lock_guard guard(m_lock);
            m_lines.push_back(std::string(Common::FaultName(fault)) + ": " + std::string(what));
        });
    }
    ~LogCapture() { Common::SetLogSink(std::move(m_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    // Whether a line holds `fragment`.
    bool Has(std::string_view fragment) const {
        std::lock_guard guard(m_lock);
        for (const std::string& line : m_lines) {
            if (line.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Every line, one per line, for a failure message.
    std::string Text() const {
        std::string text;
        for (const std::string& line : Lines()) {
            text += line + "\n";
        }
        return text;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    Common::LogSink m_previous;
};

} // namespace QuillonTesting
