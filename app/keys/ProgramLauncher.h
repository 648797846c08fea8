// Starting a program or opening a document or web address for the software
// actions of key assignments. Arguments are handed over exactly as given,
// never through a shell.
//
// DesktopLauncher, the real back end, provides:
//  - an executable file: posix_spawn with the path as its only argument; the
//    child is reaped by a detached waiter thread;
//  - any other existing file: the desktop's default application (GIO);
//  - a web address: the desktop's URL handler (GIO), "http://" put in front
//    when the text names no scheme.
// It leaves out: working folders, arguments beyond the path, and reporting
// whether the started program succeeded.
#pragma once

#include <memory>
#include <string>

namespace Quillon {

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // True when the program or document was handed over.
    virtual bool OpenPath(const std::wstring& path) = 0;
    virtual bool OpenAddress(const std::wstring& address) = 0;
};

class DesktopLauncher final : public ProgramLauncher {
public:
    bool OpenPath(const std::wstring& path) override;
    bool OpenAddress(const std::wstring& address) override;
};

// The URI an address is opened as: the text itself when it starts with a
// scheme ("name:" followed by "//"), else "http://" + text. Empty for an
// empty text.
std::wstring AddressUri(const std::wstring& address);

} // namespace Quillon
