#pragma once
// Where the log server is found on the session bus.
namespace scrivon {

inline constexpr char kServiceName[] = "com.zelk.Scrivon";
// The class object that creates logger objects, and the prefix of their paths.
inline constexpr char kFactoryPath[] = "/com/zelk/Scrivon/CoMsgLogger";
inline constexpr char kFactoryInterface[] = "com.zelk.Scrivon.ClassFactory";
inline constexpr char kLoggerInterface[] = "com.zelk.Scrivon.IMsgLogger";
// Milliseconds the server stays up after its last object or lock is gone; the
// environment variable of that name overrides it.
inline constexpr int kDefaultIdleTimeoutMs = 5000;
inline constexpr char kIdleTimeoutVariable[] = "SCRIVON_IDLE_TIMEOUT_MS";

}  // namespace scrivon
