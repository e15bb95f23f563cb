// C++ exceptions that carry a Ruby exception out of the module's frames to the Ruby method frame.
//
// Ruby exceptions never jump over C++ frames: a Ruby exception met inside the module travels as a
// zev_ruby_unwind and is raised into Ruby by the outermost method frame, after every C++ local is
// gone. Catch-all blocks inside the module let these pass: catch (const zev_ruby_unwind&) { throw; }
#pragma once

#include <exception>
#include <memory>

#include "platform/cstring.h"

class zev_ruby_unwind : public std::exception {
public:
    const char* what() const noexcept override { return "Ruby exception in flight"; }
};

// A Ruby Exception (class Exception) that the module raises with this message: the fatal trace.
class zev_ruby_raise : public zev_ruby_unwind {
public:
    explicit zev_ruby_raise(const CString& message) : m_message(message) {}
    const char* what() const noexcept override { return m_message.GetString(); }
    const CString& message() const { return m_message; }

private:
    CString m_message;
};

// A Ruby exception raised by Ruby code the module called (through the protected calls of the
// bridge); it goes on to Ruby unchanged. The exception object is kept safe from the collector
// while it travels. Defined by the bridge (skp_ruby.cpp).
class zev_ruby_exception : public zev_ruby_unwind {
public:
    struct holder;
    explicit zev_ruby_exception(std::shared_ptr<holder> h) : m_holder(std::move(h)) {}
    const char* what() const noexcept override;
    const std::shared_ptr<holder>& get() const { return m_holder; }

private:
    std::shared_ptr<holder> m_holder;
};

// A part of the module that is not built yet; the Ruby frame raises NotImplementedError with
// the text "<name> is not built yet".
class zev_not_built : public std::exception {
public:
    explicit zev_not_built(const char* name) : m_text(CString(name) + " is not built yet") {}
    const char* what() const noexcept override { return m_text.GetString(); }

private:
    CString m_text;
};
