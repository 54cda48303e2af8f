// The plain-HTTP front: epoll over non-blocking sockets on one thread, answers from other
// threads through a completion queue.
#include "school/api/HttpFront.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace school {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Accepts connections, cuts the bytes received into whole requests, hands each to the router with
// a Reply, and writes the answers back. Connection state belongs to the thread inside Run; other
// threads reach it only through CompletionQueue, whose eventfd wakes the loop, and through the
// atomic stop flag. Bytes travel from Read through the In buffer to Process, and answers from
// Deliver through Append and the Out buffer to Flush. Bind must come before Run, and Stop makes
// Run finish the answers still owed before it returns.
constexpr uint64_t ListenerId = 0;
// Epoll events carry an id instead of a pointer. With 0 and 1 reserved, connections count up from
// 2 and ids are not reused, so an event for a connection closed earlier in the same batch finds no
// entry instead of freed memory.
constexpr uint64_t WakeId = 1;
// Besides sizing a single recv, this is the slack above the largest allowed request in the read
// cap, and the amount of consumed input that Process lets pile up before compacting.
constexpr size_t ReadChunk = 16 * 1024;
// Answers waiting for a slow reader beyond this stop the connection's next request from being
// read, so a client that sends without reading cannot make the service buffer without end.
constexpr size_t MaxPendingOutput = 64 * 1024;
// After a refusal the rest of what the client sent is read and dropped for this long, so that
// closing does not reset the connection before the client has read why.
constexpr std::chrono::milliseconds LingerTime{2000};

// Names the connection by id because it may have closed while the answer was being made.
struct Completion {
    uint64_t Connection;
    Response Answer;
};

// Answers from other threads. Shared with every reply still out, so that one arriving after the
// front has gone is dropped instead of reaching freed memory.
class CompletionQueue {
public:
    // The descriptor is non-blocking so that Take, reading a counter that is still zero, returns
    // at once instead of stalling the loop.
    CompletionQueue() : _fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (_fd < 0) throw std::runtime_error(std::string("cannot make an eventfd: ") + std::strerror(errno));
    }
    ~CompletionQueue() { close(_fd); }
    CompletionQueue(const CompletionQueue&) = delete;
    CompletionQueue& operator=(const CompletionQueue&) = delete;

    int Fd() const { return _fd; }

    // Callable from any thread. After Close the answer is simply dropped.
    void Push(uint64_t connection, Response answer) {
        bool wake = false;
        {
            std::lock_guard lock(_mutex);
            if (_closed) return;
            // Only the push that finds the queue empty writes to the eventfd. Later pushes rely on
            // that wake-up, since a single Take collects everything queued.
            wake = _items.empty();
            _items.push_back(Completion{connection, std::move(answer)});
        }
        if (wake) Wake();
    }

    void Wake() {
        const uint64_t one = 1;
        // An eventfd takes exactly eight bytes. A non-blocking write fails when the counter is
        // full, and then the descriptor is readable anyway, so the loop still wakes.
        [[maybe_unused]] const ssize_t written = write(_fd, &one, sizeof one);
    }

    std::vector<Completion> Take() {
        uint64_t count = 0;
        // The counter is reset before the items are taken. The other way round, a push landing
        // between the two steps would have its wake-up erased and its answer would wait in the
        // queue. In this order the worst case is one extra wake-up with nothing to take.
        [[maybe_unused]] const ssize_t got = read(_fd, &count, sizeof count);
        std::vector<Completion> items;
        std::lock_guard lock(_mutex);
        items.swap(_items);
        return items;
    }

    void Close() {
        std::lock_guard lock(_mutex);
        _closed = true;
        _items.clear();
    }

private:
    int _fd;
    std::mutex _mutex;
    std::vector<Completion> _items;
    bool _closed = false;
};

// One client's buffers and flags. Input before InStart has been served and output before OutSent
// has been sent; both stay in the strings for a while so that bytes need not be moved after each
// step.
struct Connection {
    uint64_t Id = 0;
    int Fd = -1;
    std::string Peer;
    std::string In;
    size_t InStart = 0;
    std::string Out;
    size_t OutSent = 0;
    // Set while a request is with the router. No further request is parsed until its answer
    // arrives.
    bool Parked = false;
    bool KeepAlive = true;
    bool Http10 = false;
    // Set once the last answer is queued: Process takes no more requests, and Flush shuts the
    // sending side when Out is empty.
    bool CloseAfterWrite = false;
    bool PeerClosed = false;
    bool Lingering = false;
    bool SentContinue = false;
    // The event mask last given to epoll, so Interest can skip the system call when nothing
    // changes.
    uint32_t Events = 0;
    SteadyClock::time_point LastActive;
    // When the first bytes of the current request were looked at. Later bytes do not move it, so a
    // request trickling in slowly still meets RequestTimeout.
    std::optional<SteadyClock::time_point> RequestStarted;

    size_t Buffered() const { return In.size() - InStart; }
    size_t PendingOut() const { return Out.size() - OutSent; }
};

// Gives the numeric address without the port, or an empty string for another address family. An
// IPv4 client on a dual-stack IPv6 socket appears in mapped form, such as ::ffff:127.0.0.1.
std::string PeerOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

// A name may hold no space, control character or colon, and a value no line break or NUL. For
// example, a value of "a", CR, LF, "X: b" is refused, because the client would read "X: b" as a
// second header.
bool SafeHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name) {
        if (c <= ' ' || c == ':' || c == 0x7f) return false;
    }
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

// The loop running on this thread, if any. It tells a Reply whether it may touch connections
// directly or must go through the queue.
thread_local const void* t_runningLoop = nullptr;

}  // namespace

class HttpFront::Loop {
public:
    Loop(const Router& router, HttpFrontSettings settings)
        : _router(router), _settings(std::move(settings)), _queue(std::make_shared<CompletionQueue>()) {
        _epoll = epoll_create1(EPOLL_CLOEXEC);
        if (_epoll < 0) throw std::runtime_error(std::string("cannot make an epoll set: ") + std::strerror(errno));
        Watch(_queue->Fd(), WakeId, EPOLLIN);
    }

    // The queue is closed first so that late replies are discarded. Its eventfd stays open until
    // the last outstanding Reply lets go of the shared queue.
    ~Loop() {
        _queue->Close();
        for (auto& [id, connection] : _connections) close(connection->Fd);
        if (_listener >= 0) close(_listener);
        close(_epoll);
    }

    // Tries the resolved addresses in order and listens on the first that works. Returns the real
    // port, which matters when the setting is 0 and the system picks one. Throws when no address
    // can be used.
    int Bind() {
        const std::string where = _settings.Host + ":" + std::to_string(_settings.Port);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(_settings.Port);
        if (getaddrinfo(_settings.Host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
            throw std::runtime_error("cannot listen on " + where + ": the address is not one of this machine's");
        }
        std::string why = "the address is not one of this machine's";
        for (addrinfo* at = found; at; at = at->ai_next) {
            const int fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
            if (fd < 0) continue;
            // SO_REUSEADDR only, for a quick restart: with SO_REUSEPORT a second service would
            // share a taken port instead of being refused it.
            int yes = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (bind(fd, at->ai_addr, at->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
                _listener = fd;
                break;
            }
            // errno is read before close, which could overwrite it.
            if (errno == EADDRINUSE) why = "the port is taken";
            close(fd);
        }
        freeaddrinfo(found);
        if (_listener < 0) throw std::runtime_error("cannot listen on " + where + ": " + why);
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(_listener, reinterpret_cast<sockaddr*>(&bound), &length);
        Watch(_listener, ListenerId, EPOLLIN);
        return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                 : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    }

    // Runs until Stop has been called and the answers owed are sent, or until DrainTimeout has
    // passed. A stop closes the listener, so running again without a new Bind throws.
    void Run() {
        if (_listener < 0) throw std::runtime_error("the HTTP front must be bound before it runs");
        t_runningLoop = this;
        std::vector<epoll_event> events(256);
        SteadyClock::time_point lastSweep = SteadyClock::now();
        std::optional<SteadyClock::time_point> drainUntil;
        for (;;) {
            // The timeout lets Sweep and the drain deadline be checked even when no socket stirs:
            // twice a second normally, every 50 ms while draining.
            const int count = epoll_wait(_epoll, events.data(), static_cast<int>(events.size()), drainUntil ? 50 : 500);
            if (count < 0 && errno != EINTR) break;
            // Read once per round and used for all time stamps in it. An interrupted wait leaves
            // count at -1, so the event loop below is skipped.
            _now = SteadyClock::now();
            for (int i = 0; i < count; ++i) {
                const uint64_t id = events[static_cast<size_t>(i)].data.u64;
                const uint32_t what = events[static_cast<size_t>(i)].events;
                if (id == ListenerId) {
                    Accept();
                } else if (id == WakeId) {
                    for (Completion& completion : _queue->Take()) {
                        if (Connection* connection = Deliver(completion.Connection, std::move(completion.Answer))) {
                            // Flushes the answer just added and goes on to requests that arrived
                            // behind the parked one.
                            Process(*connection);
                        }
                    }
                } else if (Connection* connection = Find(id)) {
                    OnEvents(*connection, what);
                }
            }
            if (_now - lastSweep >= std::chrono::milliseconds(250)) {
                lastSweep = _now;
                Sweep();
            }
            // Runs once, on the first round that sees the flag. New clients are turned away,
            // connections with nothing owed are closed, and the rest stay for their answer, to
            // which Append adds "Connection: close".
            if (_stopping.load() && !drainUntil) {
                drainUntil = _now + _settings.DrainTimeout;
                epoll_ctl(_epoll, EPOLL_CTL_DEL, _listener, nullptr);
                close(_listener);
                _listener = -1;
                // Close erases from the map, which would break an iteration over it, so the
                // pointers are copied first. Closing one connection leaves the others where they
                // are, since each is allocated separately.
                std::vector<Connection*> all;
                for (auto& [id, connection] : _connections) all.push_back(connection.get());
                for (Connection* connection : all) {
                    connection->KeepAlive = false;
                    if (!connection->Parked && connection->PendingOut() == 0) Close(*connection);
                }
            }
            if (drainUntil && (Drained() || _now >= *drainUntil)) break;
        }
        // Whatever is still here was idle, lingering or out of time. Answers that arrive
        // afterwards meet a closed queue.
        std::vector<Connection*> all;
        for (auto& [id, connection] : _connections) all.push_back(connection.get());
        for (Connection* connection : all) Close(*connection);
        _queue->Close();
        t_runningLoop = nullptr;
    }

    // Nothing parked and nothing left to send: what remains is idle or lingering.
    bool Drained() const {
        for (const auto& [id, connection] : _connections) {
            if (connection->Parked || connection->PendingOut() > 0) return false;
        }
        return true;
    }

    void Stop() {
        // The flag is set before the wake-up, so the round that the wake-up starts is sure to see
        // it.
        _stopping = true;
        _queue->Wake();
    }

private:
    void Watch(int fd, uint64_t id, uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = id;
        epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &event);
    }

    Connection* Find(uint64_t id) {
        const auto found = _connections.find(id);
        return found == _connections.end() ? nullptr : found->second.get();
    }

    // Takes waiting clients until accept4 reports an error, normally that none are left. The
    // listener is level-triggered, so clients still waiting raise the event again.
    void Accept() {
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd =
                accept4(_listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: stop asking until a connection has closed, or the
                    // listener would wake the loop without end.
                    PauseAccepting(true);
                }
                return;
            }
            if (_connections.size() >= _settings.MaxConnections) {
                static constexpr char Busy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                // A single attempt without waiting: a client over the limit must not hold up the
                // loop. The -1 leaves out the terminating NUL of the literal.
                [[maybe_unused]] const ssize_t sent = send(fd, Busy, sizeof Busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                close(fd);
                _router.Log(PeerOf(address) + " refused: too many connections 503");
                continue;
            }
            int yes = 1;
            // Sends small answers at once instead of holding them back to be joined with later
            // data.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto connection = std::make_unique<Connection>();
            connection->Id = _nextId++;
            connection->Fd = fd;
            connection->Peer = PeerOf(address);
            connection->LastActive = _now;
            connection->Events = EPOLLIN | EPOLLRDHUP;
            Watch(fd, connection->Id, connection->Events);
            _connections.emplace(connection->Id, std::move(connection));
        }
    }

    // With an empty mask the listener stays registered but reports no new clients, which wait in
    // the kernel's backlog. Close lifts the pause, since it has just freed a descriptor.
    void PauseAccepting(bool pause) {
        if (_listener < 0 || _acceptPaused == pause) return;
        _acceptPaused = pause;
        epoll_event event{};
        event.events = pause ? 0u : static_cast<uint32_t>(EPOLLIN);
        event.data.u64 = ListenerId;
        epoll_ctl(_epoll, EPOLL_CTL_MOD, _listener, &event);
    }

    // Read and Flush return false when they have destroyed the connection, so this must return at
    // once without touching the reference again.
    void OnEvents(Connection& connection, uint32_t what) {
        if (what & EPOLLERR) {
            Close(connection);
            return;
        }
        if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) {
            if (connection.Parked && (what & EPOLLHUP)) {
                // Gone both ways: nobody is left to read the answer.
                Close(connection);
                return;
            }
            if (!Read(connection)) return;
        }
        if (what & EPOLLOUT) {
            if (!Flush(connection)) return;
        }
    }

    // Reads what the socket holds, then serves what has arrived whole. False once closed.
    bool Read(Connection& connection) {
        // Room for the largest head and body allowed plus one chunk, so a request within the
        // limits fits whole. Beyond that the bytes stay in the socket and TCP slows the client
        // down.
        const size_t cap = _settings.Limits.MaxHeaderBytes + _settings.Limits.MaxBody + ReadChunk;
        while (!connection.PeerClosed && (connection.Lingering || connection.Buffered() < cap)) {
            if (connection.Lingering) {
                connection.In.clear();
                connection.InStart = 0;
            }
            const size_t old = connection.In.size();
            connection.In.resize(old + ReadChunk);
            const ssize_t got = recv(connection.Fd, connection.In.data() + old, ReadChunk, 0);
            // Trims the buffer back to what really arrived. With 100 bytes held and 40 received,
            // it grows to 16484 and shrinks to 140; an error or end of stream leaves it at 100.
            connection.In.resize(old + (got > 0 ? static_cast<size_t>(got) : 0));
            if (got > 0) {
                connection.LastActive = _now;
                // A short read took all the socket held: the poll is level-triggered and says
                // when more comes, so the empty read that would only say so is saved.
                if (static_cast<size_t>(got) < ReadChunk) break;
                continue;
            }
            if (got == 0) {
                // The client has finished sending but may still be reading, so the connection is
                // not closed here; Process decides.
                connection.PeerClosed = true;
                break;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (errno == EINTR) continue;
            Close(connection);
            return false;
        }
        if (connection.Lingering) {
            connection.In.clear();
            connection.InStart = 0;
            if (connection.PeerClosed) {
                Close(connection);
                return false;
            }
            return true;
        }
        return Process(connection);
    }

    // Serves each whole request in turn, one at a time: a parked one holds those behind it, so
    // pipelined answers leave in the order asked. False once the connection is closed.
    bool Process(Connection& connection) {
        while (!connection.Parked && !connection.CloseAfterWrite && connection.PendingOut() < MaxPendingOutput &&
               connection.Buffered() > 0) {
            if (!connection.RequestStarted) connection.RequestStarted = _now;
            Request request;
            const std::string_view data(connection.In.data() + connection.InStart, connection.Buffered());
            const HttpParse parse = ParseHttpRequest(data, _settings.Limits, request);
            if (parse.State == eHttpParse::NeedMore) {
                // The client is waiting for permission before it sends the body. SentContinue
                // keeps the interim line from being repeated each time more bytes arrive and the
                // request is parsed again.
                if (parse.HeadComplete && parse.ExpectContinue && !connection.SentContinue) {
                    connection.Out += "HTTP/1.1 100 Continue\r\n\r\n";
                    connection.SentContinue = true;
                }
                break;
            }
            if (parse.State == eHttpParse::Refused) {
                _router.Log(connection.Peer + " refused: " + parse.Why + " " + std::to_string(parse.Status));
                connection.KeepAlive = false;
                // After a refusal it is unclear where the next request would begin, so the rest of
                // the input is discarded and the connection ends with this answer.
                connection.InStart = connection.In.size();
                Append(connection, _router.Refuse(parse.Status, request));
                break;
            }
            // Steps past this request and clears the per-request state, so that the next one gets
            // its own time limit and its own 100 Continue.
            connection.InStart += parse.Consumed;
            connection.RequestStarted.reset();
            connection.SentContinue = false;
            connection.KeepAlive = parse.KeepAlive;
            connection.Http10 = parse.Http10;
            request.PeerAddress = connection.Peer;
            // Must be set before the router is called: a handler may answer inside Handle, and
            // Deliver drops an answer for a connection that is not parked. If the answer is
            // already in, the loop goes straight on to the next request.
            connection.Parked = true;
            ++_parked;
            _router.Handle(request, MakeReply(connection.Id));
        }
        // Erasing shifts the remaining bytes forward, so it waits until the buffer is used up or
        // more than 16384 bytes have been served. With 300 of 1000 bytes consumed, InStart just
        // stays at 300.
        if (connection.InStart > 0 && (connection.InStart == connection.In.size() || connection.InStart > ReadChunk)) {
            connection.In.erase(0, connection.InStart);
            connection.InStart = 0;
        }
        // A client that has stopped sending still gets the answers to what it sent whole.
        if (connection.PeerClosed && !connection.Parked) connection.CloseAfterWrite = true;
        return Flush(connection);
    }

    Reply MakeReply(uint64_t id) {
        // On another thread, this serves only as a value to compare and is not dereferenced, so a
        // reply may outlive the loop. The captured shared pointer keeps the queue alive for it.
        return [this, id, queue = _queue](Response response) {
            // On the loop's own thread (a handler that answers at once) there is no need to queue.
            if (t_runningLoop == this) {
                Deliver(id, std::move(response));
            } else {
                queue->Push(id, std::move(response));
            }
        };
    }

    // Writes the answer of a parked request; the connection, or nothing when it has gone.
    Connection* Deliver(uint64_t id, Response response) {
        Connection* connection = Find(id);
        // The connection may have closed while the handler worked, and an answer that nothing is
        // waiting for is dropped.
        if (!connection || !connection->Parked) return nullptr;
        connection->Parked = false;
        --_parked;
        Append(*connection, std::move(response));
        return connection;
    }

    // Adds the status line, headers and body to Out without sending. KeepAlive and Http10 must
    // already describe the request being answered, because they decide the Connection header.
    void Append(Connection& connection, Response response) {
        std::string& out = connection.Out;
        out += "HTTP/1.1 ";
        out += std::to_string(response.Status);
        out += ' ';
        out += StatusText(response.Status);
        out += "\r\n";
        for (const auto& [name, value] : response.Headers) {
            // These headers are worked out below from the real body and the state of the
            // connection. A handler's own version could contradict them and leave the client
            // unsure where the answer ends.
            if (EqualsIgnoringCase(name, "Content-Length") || EqualsIgnoringCase(name, "Connection") ||
                EqualsIgnoringCase(name, "Transfer-Encoding")) {
                continue;
            }
            // A header a handler built from outside input must not split the answer in two.
            if (!SafeHeader(name, value)) {
                _router.Log("dropped an unsafe answer header " + name.substr(0, 64));
                continue;
            }
            out += name;
            out += ": ";
            out += value;
            out += "\r\n";
        }
        // HTTP gives these two statuses no body. Sending one would make the client take its bytes
        // for the start of the next answer.
        const bool bodiless = response.Status == 204 || response.Status == 304;
        if (!bodiless) {
            out += "Content-Length: ";
            out += std::to_string(response.Body.size());
            out += "\r\n";
        }
        if (!connection.KeepAlive || _stopping.load()) {
            out += "Connection: close\r\n";
            connection.CloseAfterWrite = true;
        } else if (connection.Http10) {
            // HTTP/1.0 closes by default, so staying open has to be stated; in HTTP/1.1 it is
            // already the default.
            out += "Connection: keep-alive\r\n";
        }
        out += "\r\n";
        if (!bodiless) out += response.Body;
    }

    // Sends what is waiting; false once the connection is closed.
    bool Flush(Connection& connection) {
        while (connection.PendingOut() > 0) {
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise
            // SIGPIPE would end the process.
            const ssize_t sent =
                send(connection.Fd, connection.Out.data() + connection.OutSent, connection.PendingOut(), MSG_NOSIGNAL);
            if (sent > 0) {
                connection.OutSent += static_cast<size_t>(sent);
                connection.LastActive = _now;
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            // The socket's send buffer is full. Interest below asks for EPOLLOUT, and the
            // remainder goes out when there is room.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            Close(connection);
            return false;
        }
        if (connection.PendingOut() == 0) {
            connection.Out.clear();
            connection.OutSent = 0;
            if (connection.CloseAfterWrite && !connection.Lingering) {
                if (connection.PeerClosed) {
                    Close(connection);
                    return false;
                }
                // Closes just the sending side, which marks the end of the answer for the client.
                // Reading goes on until the client closes too or Sweep ends the wait.
                shutdown(connection.Fd, SHUT_WR);
                connection.Lingering = true;
                connection.LastActive = _now;
            }
        }
        Interest(connection);
        return true;
    }

    // Derives the mask from the connection's state. A parked connection is not read, though epoll
    // still reports errors and hang-ups with an empty mask, which is how OnEvents learns that the
    // client has gone.
    void Interest(Connection& connection) {
        uint32_t events = 0;
        const size_t cap = _settings.Limits.MaxHeaderBytes + _settings.Limits.MaxBody + ReadChunk;
        if (connection.Lingering || (!connection.Parked && !connection.PeerClosed && !connection.CloseAfterWrite &&
                                     connection.Buffered() < cap && connection.PendingOut() < MaxPendingOutput)) {
            events |= EPOLLIN | EPOLLRDHUP;
        }
        // Asked for only with output waiting: a socket is writable most of the time, and a
        // level-triggered poll would otherwise wake the loop without pause.
        if (connection.PendingOut() > 0) events |= EPOLLOUT;
        if (events == connection.Events) return;
        connection.Events = events;
        epoll_event event{};
        event.events = events;
        event.data.u64 = connection.Id;
        epoll_ctl(_epoll, EPOLL_CTL_MOD, connection.Fd, &event);
    }

    // Destroys the connection, so the reference passed in is dead afterwards and callers must stop
    // using it. An answer still on its way finds no such id and is dropped.
    void Close(Connection& connection) {
        if (connection.Parked) --_parked;
        epoll_ctl(_epoll, EPOLL_CTL_DEL, connection.Fd, nullptr);
        close(connection.Fd);
        _connections.erase(connection.Id);
        PauseAccepting(false);
    }

    // Closes connections that have been quiet too long, or whose request or answer is stuck.
    void Sweep() {
        std::vector<Connection*> expired;
        for (auto& [id, connection] : _connections) {
            // The time a handler takes is not limited here; the wait belongs to the service, not
            // to the client.
            if (connection->Parked) continue;
            const auto quiet = _now - connection->LastActive;
            if (connection->Lingering) {
                if (quiet >= LingerTime) expired.push_back(connection.get());
            } else if (connection->RequestStarted) {
                // Measured from the start of the request rather than from the last byte, unlike
                // the other limits, which count from the last progress.
                if (_now - *connection->RequestStarted >= _settings.RequestTimeout) expired.push_back(connection.get());
            } else if (connection->PendingOut() > 0) {
                if (quiet >= _settings.RequestTimeout) expired.push_back(connection.get());
            } else if (quiet >= _settings.IdleTimeout) {
                expired.push_back(connection.get());
            }
        }
        // Closing is put off until the walk is over because Close erases from the map being
        // walked.
        for (Connection* connection : expired) Close(*connection);
    }

    const Router& _router;
    HttpFrontSettings _settings;
    std::shared_ptr<CompletionQueue> _queue;
    int _epoll = -1;
    int _listener = -1;
    bool _acceptPaused = false;
    // Atomic because Stop sets it from another thread while the loop reads it.
    std::atomic<bool> _stopping{false};
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> _connections;
    // Starts after the two reserved ids.
    uint64_t _nextId = 2;
    size_t _parked = 0;
    SteadyClock::time_point _now = SteadyClock::now();
};

HttpFront::HttpFront(const Router& router, HttpFrontSettings settings)
    : _loop(std::make_unique<Loop>(router, std::move(settings))) {}

// Defined here because destroying the unique_ptr needs the complete Loop type, which exists only
// in this file.
HttpFront::~HttpFront() = default;

int HttpFront::Bind() {
    return _loop->Bind();
}

void HttpFront::Run() {
    _loop->Run();
}

// Returns at once, without waiting for the drain. Whoever needs the front to have finished waits
// for Run to return.
void HttpFront::Stop() {
    _loop->Stop();
}

}  // namespace school
