#pragma once

#include <chrono>
#include <string>

namespace lightning {

// What a D-Bus daemon at an address did when asked to start the
// authentication every client begins with.
enum class BusAnswer {
    Answered,     // it replied, or closed the connection: a client would not wait
    Silent,       // it accepted the connection (or queued it) and said nothing in time
    Unreachable,  // no address of the list could be connected to: a client fails at once
    NotProbed,    // the first address to try is of a kind not probed here (tcp:, autolaunch:)
};

// The address a D-Bus client uses for the session bus when
// DBUS_SESSION_BUS_ADDRESS is unset: the socket "bus" in XDG_RUNTIME_DIR
// when there is one, else "" (the client would then launch a bus itself).
std::string RuntimeSessionBusAddress();

// Connects to the first reachable unix: address of the D-Bus address list
// `addresses` ("unix:path=/run/user/1000/bus", "unix:abstract=...;tcp:..."),
// as a client does, sends the first line of the authentication, and waits at
// most `limit` for any reply. Nothing is left connected: the probe hangs up
// before authenticating, which the daemon takes as a client gone. Never
// blocks past `limit`, also where the daemon's queue of connections is full.
// POSIX only: the window that asks is built there.
BusAnswer ProbeBus(const std::string& addresses, std::chrono::milliseconds limit);

} // namespace lightning
