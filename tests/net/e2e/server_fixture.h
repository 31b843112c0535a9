// The fixture of the end-to-end tests: every case starts its own profile
// service and its own server, each with a fresh folder, on free loopback
// ports, so that cases can run in parallel. Helpers open clients, say hello,
// open and fill rooms, and play a seat at random legal positions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay.h"
#include "core/json.h"
#include "fake_perfil.h"
#include "perfil_process.h"
#include "server_process.h"
#include "ws_client.h"

namespace vesko::test {

// A device key as a client sends it in its hello: 32 hexadecimal digits.
std::string device_key(int n);
// The profile identity the server derives from a device key.
std::string device_pid(const std::string& key);
// True when `msg` is the error message with `code` (and `detail`, when given).
bool is_error(const Json& msg, std::string_view code, std::optional<std::string_view> detail = std::nullopt);

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // This case's own folder.
    const std::filesystem::path& dir() const { return _dir; }
    // The profile service on its own database, with the cheap password hash.
    PerfilProcess& start_perfil();
    // The server with VESKO_TIME_SCALE `scale`, talking to the service when one
    // was started (else to a port where nobody listens).
    ServerProcess& start_server(double scale = 1.0, std::vector<std::string> extra = {});
    // The server talking to the stand-in `fake` in place of the service.
    ServerProcess& start_server_for(const FakePerfil& fake, double scale = 1.0);
    ServerProcess& server() { return *_server; }
    PerfilProcess& perfil() { return *_perfil; }
    std::string url() const;

    // A client with an open connection; nullptr when it did not open.
    std::unique_ptr<WsClient> connect();
    // A client welcomed with `name` and the device key of `device`; nullptr on failure.
    std::unique_ptr<WsClient> player(const Json& name, int device, const std::string& ticket = "");

    // Creates a room from `c` with the create options `opts`: its code, "" on failure.
    std::string create_room(WsClient& c, const Json& opts = Json::object());
    // The next room record `c` receives that satisfies `match`.
    std::optional<Json> room_where(WsClient& c, const WsClient::Match& match, int timeout_ms = 5000);
    // `c` joins room `code`: true when its room record came.
    bool join_room(WsClient& c, const std::string& code);
    // The host adds `n` bots; true once the room record shows `seats` seats taken.
    bool add_bots(WsClient& host, int n, int seats_taken);
    // The host starts; true once its first state came.
    bool start_match(WsClient& host);
    // A profile request and its answer.
    std::optional<Json> perfil_op(WsClient& c, Json request, int timeout_ms = 8000);
    // A throwaway self-signed certificate and its key, made by `openssl` (which
    // the caller has found) in this case's folder, for the `-subj` and any
    // further `req` arguments given; `error` holds openssl's output when it failed.
    struct Certificate {
        std::string cert, key, error;
    };
    Certificate make_certificate(const std::string& openssl, const std::vector<std::string>& subject);

    std::unique_ptr<PerfilProcess> _perfil;
    std::unique_ptr<ServerProcess> _server;

  private:
    std::filesystem::path _dir;
    std::string _dummy_key;
    int _dead_port = 0;
    int _fake_port = 0;
};

// Seats taken (human and bot) in a room record.
int seats_taken(const Json& room);

}  // namespace vesko::test
