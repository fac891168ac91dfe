/*
 * Expected values come from a separate Python process, while hexOf, bytesOf and textBytes convert
 * between raw bytes and text. The batch form of python() joins all commands into one shell line
 * and splits the output back into one answer per command, with "--" as the separator in both
 * directions; the other two forms are shortcuts over it.
 */
#pragma once
// Hexadecimal helpers and the reference script of the crypto tests
// (support/crypto_vectors.py, python3-cryptography).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chat/engine/Crypto.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {

using lumoro::Bytes;

inline std::string hexOf(lumoro::ByteView bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

inline Bytes bytesOf(const std::string& hex) {
    Bytes bytes;
    // Two digits make one byte, and a last unpaired digit is dropped: "4fa" gives only 0x4f. A
    // pair that does not start with a hex digit makes std::stoi throw.
    for (size_t at = 0; at + 1 < hex.size(); at += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

inline Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

using Command = std::vector<std::string>;
using Answer = std::vector<std::string>;

// The script's answer lines for each command, from one run (starting the
// interpreter with its cipher library takes a while on a loaded machine).
inline std::vector<Answer> python(const std::vector<Command>& commands) {
    std::string line = "python3 '" CRYPTO_VECTORS "'";
    for (const auto& command : commands) {
        for (const auto& arg : command) line += " '" + arg + "'";
        line += " --";
    }
    auto result = testsupport::runCommand(line);
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<Answer> answers(1);
    std::istringstream stream(result.output);
    for (std::string text; std::getline(stream, text);) {
        if (text == "--")
            answers.emplace_back();
        else if (!text.empty())
            answers.back().push_back(text);
    }
    // Every answer ends with "--", so the last separator has opened an empty entry. Two commands
    // give three entries here, and two after this line.
    answers.pop_back();
    EXPECT_EQ(answers.size(), commands.size()) << result.output;
    // After a failed run the count can be wrong; resizing keeps one entry per command, so front()
    // in the single-command form stays valid.
    answers.resize(commands.size());
    return answers;
}

inline Answer python(const Command& command) { return python(std::vector<Command>{command}).front(); }

inline std::string pythonLine(const Command& command) {
    auto lines = python(command);
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace chattest
