#pragma once
// Exception classes shared by the whole songbook. Every failure carries a
// message text that is shown to the user as it stands, so the texts are
// part of the behaviour (German for the run-time's own errors).
#include <stdexcept>
#include <string>

namespace tirilo {

// Base of every exception the songbook raises or shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Input/output errors of files: "Datei nicht gefunden",
// "Versuch hinter dem Dateiende zu lesen", "Datei %s kann nicht erstellt werden".
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Integer division by zero: "Division durch Null".
class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division durch Null") {}
};

// Floating-point division by zero: "Gleitkommadivision durch Null".
class EZeroDivide : public Exception {
public:
    EZeroDivide() : Exception("Gleitkommadivision durch Null") {}
};

// A resource of the program that does not exist: "Ressource %s nicht gefunden".
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// A list index out of range: "Der Index der Liste überschreitet das Maximum (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
};

// Settings store errors: "Ungültiger Datentyp für '%s'" and the like.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A picture that libjpeg cannot decode: "JPEG-Fehler #%d".
class EJpegError : public Exception {
public:
    using Exception::Exception;
};

// Text of the standard exception box: a full stop is added when the last
// character sorts after the full stop (so "...!" or "...?" stay as they are,
// since both sort before it, while letters and digits get one).
inline std::string ExceptionBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace tirilo
