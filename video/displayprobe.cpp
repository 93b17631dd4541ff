// Asking an X server for a connection, with a timeout.
#include "displayprobe.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Address families of the authority file.
constexpr unsigned FamilyInternet = 0, FamilyInternet6 = 6, FamilyLocal = 256;

// The display's socket, connected or (TCP) connecting, with the family and address under which
// the authority file knows the server; -1 when there is none to reach.
struct Endpoint {
    int fd = -1;
    unsigned family = FamilyLocal;
    // For a remote TCP server these are the raw 4 or 16 bytes of its address, which may include
    // zeros, so the size must go along with them. For a local server it is the host name as text.
    std::string address;
};

std::string hostName() {
    // Zeroed and filled to one byte less than its size, so the name is terminated even when it is
    // cut short.
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    return name;
}

Endpoint openLocal(int number) {
    Endpoint end;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (bool abstract : {true, false}) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // An abstract name is marked by a zero byte in front, already there because the address
        // was zeroed, so the path is copied one place further on.
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        // Every byte counted is part of an abstract name, so the length must be exact. For display
        // 0 the path has 17 characters: with the 2 bytes before sun_path on Linux that makes 19,
        // or 20 with the leading zero.
        const socklen_t length =
            socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            end.fd = fd;
            end.address = hostName();
            return end;
        }
        if (fd >= 0) close(fd);
    }
    return end;
}

// Takes the first address whose connection is made or under way, and leaves it to the caller's
// poll to learn how a pending one ends. If the host is not found or no address will do, fd stays
// -1.
Endpoint openTcp(std::string host, int number) {
    Endpoint end;
    // The brackets keep the colons of an IPv6 address apart from the display's; getaddrinfo wants
    // the address without them.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints = {}, *found = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return end;
    for (addrinfo* a = found; a && end.fd < 0; a = a->ai_next) {
        // Non-blocking, so that connect returns at once and the time it takes counts against the
        // timeout in DisplayProbe_Ask.
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            close(fd);
            continue;
        }
        end.fd = fd;
        // As the X library names the server: the loopback as this machine, a mapped IPv4
        // address as IPv4.
        const unsigned char* bytes = nullptr;
        size_t size = 0;
        bool loopback = false;
        if (a->ai_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            bytes = reinterpret_cast<const unsigned char*>(&in->sin_addr);
            size = 4;
            loopback = bytes[0] == 127;
            end.family = FamilyInternet;
        } else if (a->ai_family == AF_INET6) {
            auto* in = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            bytes = in->sin6_addr.s6_addr;
            size = 16;
            loopback = IN6_IS_ADDR_LOOPBACK(&in->sin6_addr);
            end.family = FamilyInternet6;
            if (IN6_IS_ADDR_V4MAPPED(&in->sin6_addr)) {
                // A mapped address holds its IPv4 address in the last 4 of the 16 bytes. The
                // loopback test is repeated on those, since the IPv6 test above does not cover
                // them.
                bytes += 12;
                size = 4;
                loopback = bytes[0] == 127;
                end.family = FamilyInternet;
            }
        }
        if (loopback || !bytes) {
            end.family = FamilyLocal;
            end.address = hostName();
        } else {
            end.address.assign(reinterpret_cast<const char*>(bytes), size);
        }
    }
    freeaddrinfo(found);
    return end;
}

// libXau's record and the one call used, as its header gives them.
struct XauRecord {
    // The library allocates this record and the code reads it through a pointer, so the order and
    // types of the fields must stay as libXau has them.
    unsigned short family, addressLength;
    char* address;
    unsigned short numberLength;
    char* number;
    unsigned short nameLength;
    char* name;
    unsigned short dataLength;
    char* data;
};

void pad(std::string& out) {
    // The outer remainder turns a gap of 4 into none: 18 bytes gain 2, while 20 gain nothing.
    out.append((4 - out.size() % 4) % 4, '\0');
}

// The connection set-up: least significant byte first, protocol 11.0, and the user's
// MIT-MAGIC-COOKIE-1 for this server from the authority file, when there is one.
std::string setupRequest(const Endpoint& end, int number) {
    std::string name, data;
    // Loaded at run time, so the program starts without libXau too. Then, or when no cookie is
    // found, name and data stay empty and the request is its bare 12 bytes.
    if (void* xau = dlopen("libXau.so.6", RTLD_LAZY | RTLD_LOCAL)) {
        using Best = XauRecord* (*)(unsigned, unsigned, const char*, unsigned, const char*, int,
                                    char**, const int*);
        using Dispose = void (*)(XauRecord*);
        auto best = reinterpret_cast<Best>(dlsym(xau, "XauGetBestAuthByAddr"));
        auto dispose = reinterpret_cast<Dispose>(dlsym(xau, "XauDisposeAuth"));
        char cookie[] = "MIT-MAGIC-COOKIE-1";
        char* types[] = {cookie};
        const int lengths[] = {int(sizeof cookie - 1)};
        const std::string display = std::to_string(number);
        // The lookup is made only if the function that frees its result was found as well.
        XauRecord* found = best && dispose
                               ? best(end.family, unsigned(end.address.size()), end.address.data(),
                                      unsigned(display.size()), display.c_str(), 1, types, lengths)
                               : nullptr;
        if (found) {
            // Copied by length, because the cookie is binary and may hold zeros, and before
            // dispose frees the record. The library is closed only after that, since dispose is
            // code inside it.
            name.assign(found->name, found->nameLength);
            data.assign(found->data, found->dataLength);
            dispose(found);
        }
        dlclose(xau);
    }
    // These 6 bytes, the two lengths and 2 more make 12, a multiple of 4, so padding the whole
    // string also pads each field. An 18-byte name and a 16-byte cookie give 12 + 20 + 16 = 48
    // bytes.
    std::string out = {'l', '\0', 11, 0, 0, 0};
    for (size_t length : {name.size(), data.size()}) {
        out.push_back(char(length & 0xFF));
        out.push_back(char(length >> 8));
    }
    out.append(2, '\0');
    out += name;
    pad(out);
    out += data;
    pad(out);
    return out;
}

// The monotonic clock is not moved by changes to the time of day. The nanosecond part may be
// negative and still comes out right: from 1.9 s to 2.1 s is 1000 - 800 = 200.
long msSince(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

} // namespace

DisplayProbe DisplayProbe_Ask(const char* display, int timeoutMs,
                              const volatile sig_atomic_t* stop) {
    if (!display || std::strchr(display, '/')) return DisplayProbe::Answered;
    // The last colon is the one before the display number, since an IPv6 host has colons of its
    // own. atoi then stops at the dot, so ":0.1" gives display 0.
    const char* colon = std::strrchr(display, ':');
    if (!colon || !std::isdigit(static_cast<unsigned char>(colon[1])))
        return DisplayProbe::Answered;
    const int number = std::atoi(colon + 1);
    const std::string host(display, colon);
    const Endpoint end = host.empty() || host == "unix" ? openLocal(number) : openTcp(host, number);
    if (end.fd < 0) return DisplayProbe::Answered;

    const std::string request = setupRequest(end, number);
    size_t sent = 0;
    DisplayProbe result = DisplayProbe::Silent;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // The time left is worked out anew each round, so interruptions and partial sends do not
    // lengthen the wait: 1,200 ms into a timeout of 3,000, poll gets 1,800. When it runs out, the
    // result is still Silent.
    for (long left = timeoutMs; left > 0; left = timeoutMs - msSince(start)) {
        if (*stop) {
            result = DisplayProbe::Stopped;
            break;
        }
        // While part of the request is unsent this waits for room to write, which on TCP also
        // means that the connection has been made; after that it waits for the reply.
        pollfd wait = {end.fd, short(sent < request.size() ? POLLOUT : POLLIN), 0};
        int ready = poll(&wait, 1, int(left));
        // Going round again brings the test of *stop, which the signal's handler may have set.
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        if (ready < 0 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            result = DisplayProbe::Answered; // refused or closed: the X library will say so
            break;
        }
        // With the request sent, poll was waiting for input, so something has arrived or the
        // server has closed. Either settles the question, and the reply is not read.
        if (sent == request.size()) {
            result = DisplayProbe::Answered;
            break;
        }
        // May take only part of the request, so sent moves on by what was accepted. MSG_NOSIGNAL
        // makes a closed connection an error here instead of a SIGPIPE that would end the program.
        ssize_t n = send(end.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN) {
            result = DisplayProbe::Answered;
            break;
        }
        if (n > 0) sent += size_t(n);
    }
    // A stop that came during the last round wins over whatever result was reached.
    if (*stop) result = DisplayProbe::Stopped;
    close(end.fd);
    return result;
}
