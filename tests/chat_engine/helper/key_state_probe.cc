// Reads a secret chat's key state the way a second run of the application
// does and prints its shared key, exponent and state, one a line:
// `probe <yap file> <store secrets> <its key file> <chat keys> <its key file> <store account> <chat id>`.
#include <cstdio>
#include <string>

#include "chat/engine/EncryptedParams.h"
#include "chat/store/KeyStateRecords.h"
#include "store/SecretStore.h"

namespace {

std::string hex(const lumoro::Bytes& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) return 2;
    auto sealing = lumoro::SecretStore::openFile(argv[2], argv[3]);
    auto chatKeys = lumoro::SecretStore::openFile(argv[4], argv[5]);
    auto yap = lumoro::KeyValueStore::open(argv[1], [sealing] { return sealing; }, argv[6]);
    if (!yap) return 3;
    lumoro::EncryptedParams::install(std::make_shared<lumoro::KeyStateRecords>(yap), chatKeys);
    auto params = lumoro::EncryptedParams::findAndCreate(std::stoi(argv[7]));
    std::printf("%s\n%s\n%d\n", hex(params->encrypt_key()).c_str(), hex(params->a()).c_str(), params->state());
    return 0;
}
