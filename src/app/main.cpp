// vesko: one program, three modes, chosen before any toolkit object exists.
//   vesko                                  the client with all its screens
//   vesko --server [--port N] [--perfil-port N]   the dedicated game server
//   vesko --balance [N] [section ...]      the balance report
#include <string>
#include <string_view>
#include <vector>

#include "ai/balance.h"
#include "net/vesko_server.h"
#include "ui/shell/client.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--server") return vesko::run_server(argc, argv);
        if (arg == "--balance")
            return vesko::Balance::main(std::vector<std::string>(argv + i + 1, argv + argc));
    }
    return vesko::run_client(argc, argv);
}
