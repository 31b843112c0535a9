// One service thread of vesko-perfil: its own event loop, database connection,
// PerfilService and HTTP front, accepting from the listening socket that every
// thread shares (the kernel hands each new connection to one of them). Threads
// share nothing else in memory: all common state is in the database.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "perfil/perfil_service.h"

class QThread;

namespace vesko {

class PerfilListener;

// Which service thread serves the next accepted connection: each in turn. The kernel
// wakes every thread for a new connection and the first one awake takes all that
// wait, which alone would leave one thread serving most callers.
class PerfilTurns {
  public:
    explicit PerfilTurns(int threads) : _listeners(size_t(threads)) {}

  private:
    friend class PerfilListener;
    friend class PerfilWorker;
    std::vector<std::atomic<PerfilListener*>> _listeners;
    std::atomic<unsigned> _next{0};
};

class PerfilWorker {
  public:
    struct Setup {
        QString db;
        std::string key;  // the shared key, lower-case hexadecimal
        PerfilService::Options service;
        int64_t clock_offset = 0;      // seconds added to the clock (a test seam)
        int listen_fd = -1;            // listening socket; the worker accepts from its own duplicate
        std::mutex* writes = nullptr;  // shared by the process's workers, held for each transaction
        PerfilTurns* turns = nullptr;  // shared by the process's workers
        int index = 0;                 // this worker's place in `turns`
    };

    explicit PerfilWorker(Setup setup);
    // Stops the thread's event loop and waits for the thread.
    ~PerfilWorker();
    PerfilWorker(const PerfilWorker&) = delete;
    PerfilWorker& operator=(const PerfilWorker&) = delete;

    // Starts the thread; the future turns true once it serves, false when its database or socket failed.
    std::future<bool> start();

  private:
    void run();

    Setup _setup;
    std::promise<bool> _ready;
    std::unique_ptr<QThread> _thread;
};

}  // namespace vesko
