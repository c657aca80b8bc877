// scrkit serve on a terminal, listening beyond loopback: each address a phone opens printed
// under the start line with its QR code, which zbarimg (Debian zbar-tools) reads back to the
// address from a picture of its modules; --no-qr keeps the addresses alone. The server is
// never sent a request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/definition_bytes.h"
#include "tests/support/process_run.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/server_process.h"

namespace {

using testsupport::RunResult;
using testsupport::ScratchDirectory;
using testsupport::ServerProcess;

constexpr const char* ZBARIMG = "/usr/bin/zbarimg";
// The sequence sets black characters on a bright white ground, and the one below resets the
// colours. The drawn half of a block is therefore a dark module and a blank a light one, whatever
// colours the terminal uses. printedCodes also tells code rows from other lines by these two.
constexpr std::string_view CODE_ROW_START = "\x1b[30;107m";
constexpr std::string_view CODE_ROW_END = "\x1b[0m";
// The scale of the picture: 29 modules give a side of 174 pixels.
constexpr int PIXELS_PER_MODULE = 6;

void writeForm(const std::filesystem::path& directory) {
    std::string screen = testsupport::filledScreen(' ', 0x17);
    // The text starts at column 3 and its label takes 7 characters, so the cells begin at column
    // 10. The definition below has to name the same row 2, column 10 and length 8.
    testsupport::putText(screen, 2, 3, "Name : ________", 0x1F);
    testsupport::writeFileBytes(directory / "FORM.SCR", testsupport::imageFile(screen));
    testsupport::writeFileBytes(directory / "FORM.DEF",
                                testsupport::definitionBytes({{2, 10, 8, 0, 0, ""}}));
}

// The first IPv4 address of this machine's interfaces that is not loopback; empty when
// it has none.
std::string nonLoopbackAddress() {
    // getifaddrs allocates the list, which is given back after the loop. The address is copied
    // into a string before that, so nothing returned points into the list.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string found;
    for (const ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test has to come before the family
        // is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char numeric[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr,
                    numeric, sizeof numeric);
        if (!std::string_view(numeric).starts_with("127.")) found = numeric;
    }
    ::freeifaddrs(list);
    return found;
}

// A QR code as the server drew it, and the address printed above it.
struct PrintedCode {
    std::string url;
    std::vector<std::vector<bool>> modules;  // row by row; true for a dark module
};

// The two modules, upper and lower, of each half-block character of a code row.
std::vector<std::pair<bool, bool>> rowModules(std::string_view row) {
    std::vector<std::pair<bool, bool>> modules;
    // A blank is one byte and a block character three bytes of UTF-8, so the position moves on by
    // 1 or 3. A row of a blank, a full block and an upper half block is 7 bytes long and gives the
    // pairs light-light, dark-dark and dark-light. An unexpected character fails the test but
    // still moves the position, so the loop ends.
    for (std::size_t at = 0; at < row.size();) {
        if (row[at] == ' ') {
            modules.push_back({false, false});
            ++at;
            continue;
        }
        const std::string_view glyph = row.substr(at, 3);
        if (glyph == "\u2588")
            modules.push_back({true, true});
        else if (glyph == "\u2580")
            modules.push_back({true, false});
        else if (glyph == "\u2584")
            modules.push_back({false, true});
        else
            ADD_FAILURE() << "not a half block in a code row: " << row;
        at += 3;
    }
    return modules;
}

// The text is read line by line: an address line opens a new entry, and the code rows after it are
// added to that entry. Rows before the first address are passed over, as there is no entry to hold
// them. With --no-qr an entry would keep its address and have no modules.
std::vector<PrintedCode> printedCodes(const std::string& err) {
    std::vector<PrintedCode> codes;
    std::istringstream lines(err);
    const std::string opens = "scrkit: a phone on the network opens ";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(opens)) {
            codes.push_back({line.substr(opens.size()), {}});
        } else if (line.starts_with(CODE_ROW_START) && line.ends_with(CODE_ROW_END) &&
                   !codes.empty()) {
            // Both colour sequences are cut off, leaving just the characters that rowModules can
            // read.
            const std::string_view row = std::string_view(line).substr(
                CODE_ROW_START.size(), line.size() - CODE_ROW_START.size() - CODE_ROW_END.size());
            std::vector<bool> upper;
            std::vector<bool> lower;
            for (const auto& [top, bottom] : rowModules(row)) {
                upper.push_back(top);
                lower.push_back(bottom);
            }
            // One printed line holds two rows of modules, and the upper one has to be added first
            // or the picture would be scrambled.
            codes.back().modules.push_back(upper);
            codes.back().modules.push_back(lower);
        }
    }
    return codes;
}

// Draws the modules as a grey picture, dark on white, each a square of pixels.
void drawPng(const std::vector<std::vector<bool>>& modules, const std::filesystem::path& path) {
    // The side comes from the number of rows. Since a line gives two rows, that number is even: a
    // code of 29 rows drawn on 15 lines comes back as 30, one more than its width.
    const int side = static_cast<int>(modules.size());
    const int pixels = side * PIXELS_PER_MODULE;
    // The picture starts out white and only dark modules are painted. The cast makes the product a
    // std::size_t.
    std::vector<png_byte> grey(static_cast<std::size_t>(pixels) * pixels, 255);
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            // Integer division maps pixels to modules: 0 to 5 belong to module 0, 6 to 11 to
            // module 1.
            const auto& row = modules[static_cast<std::size_t>(y / PIXELS_PER_MODULE)];
            const auto column = static_cast<std::size_t>(x / PIXELS_PER_MODULE);
            // A row may be shorter than the side, so the column is checked before it is read; what
            // lies beyond the row stays white.
            if (column < row.size() && row[column]) {
                grey[static_cast<std::size_t>(y) * pixels + x] = 0;
            }
        }
    }
    // libpng wants this structure zeroed, with its version set, before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels);
    image.height = static_cast<png_uint_32>(pixels);
    image.format = PNG_FORMAT_GRAY;
    // The zero after the pixels lets libpng work out the row length from width and format. A
    // result of 0 means failure, with the reason in message.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr), 0)
        << image.message;
}

class ServeQrTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    ServerProcess server;
    void SetUp() override { writeForm(scratch.path); }

    // What the server printed on its terminal when started with the options, then stopped.
    std::string printed(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"serve"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"-o", "out.jsonl", "FORM"});
        // The server has to believe it writes to a terminal, since the codes are looked for in
        // what it prints there.
        EXPECT_TRUE(
            testsupport::startServerOnTerminal(server, SCRKIT_PATH, arguments, scratch.path))
            << server.err;
        // The server is stopped before its text is returned, so the text is complete. The port
        // stays readable in server.port, which the tests use afterwards.
        const RunResult ended = testsupport::stopServer(server, SIGTERM);
        EXPECT_EQ(ended.exitStatus, 0) << ended.err;
        return ended.err;
    }
};

TEST_F(ServeQrTest, EachAddressHasACodeThatReadsBackToIt) {
    if (::access(ZBARIMG, X_OK) != 0)
        GTEST_SKIP() << "zbarimg (Debian zbar-tools) is not installed";
    const std::string address = nonLoopbackAddress();
    if (address.empty()) GTEST_SKIP() << "this machine has no address beyond loopback";
    // The first form listens on every interface and may print several addresses, the second on one
    // address alone. Port 0 lets the system choose a free port.
    for (const std::string& listen : {std::string("0.0.0.0:0"), address + ":0"}) {
        SCOPED_TRACE(listen);
        const std::string err = printed({"--listen", listen});
        const std::vector<PrintedCode> codes = printedCodes(err);
        ASSERT_FALSE(codes.empty()) << err;
        // The port is known only once printed has started the server, so it is read after that
        // call.
        const std::string port = std::to_string(server.port);
        bool ours = false;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const PrintedCode& code = codes[i];
            EXPECT_TRUE(code.url.starts_with("http://") && code.url.ends_with(":" + port + "/"))
                << code.url;
            EXPECT_FALSE(code.url.starts_with("http://127.")) << code.url;
            // A machine may have several addresses, so it is enough that one of the codes is for
            // the address found above.
            ours = ours || code.url == "http://" + address + ":" + port + "/";
            ASSERT_GE(code.modules.size(), 21u + 8u) << code.url;  // version 1 and the quiet zone
            const std::filesystem::path picture =
                scratch.path / ("code" + std::to_string(i) + ".png");
            drawPng(code.modules, picture);
            testsupport::RunRequest zbarimg;
            zbarimg.program = ZBARIMG;
            // With --raw the text comes without the name of the code type in front, and -q drops
            // the summary, so the output is the address and a line feed.
            zbarimg.arguments = {"--raw", "-q", picture.string()};
            const RunResult read = testsupport::runProgram(zbarimg);
            EXPECT_EQ(read.exitStatus, 0) << read.err;
            EXPECT_EQ(read.out, code.url + "\n");
        }
        EXPECT_TRUE(ours) << err;
        // The start line comes first, the addresses under it.
        EXPECT_TRUE(err.starts_with("scrkit: serving FORM at http://")) << err;
    }
}

TEST_F(ServeQrTest, NoQrPrintsTheAddressesAloneAndLoopbackNone) {
    const std::string address = nonLoopbackAddress();
    if (address.empty()) GTEST_SKIP() << "this machine has no address beyond loopback";
    const std::string alone = printed({"--listen", address + ":0", "--no-qr"});
    // The line feed in the expected text makes sure that the address ends its line.
    EXPECT_NE(alone.find("scrkit: a phone on the network opens http://" + address + ":" +
                         std::to_string(server.port) + "/\n"),
              std::string::npos)
        << alone;
    EXPECT_EQ(alone.find(CODE_ROW_START), std::string::npos) << alone;
    // On loopback no phone could reach the server, so neither an address nor a code may appear,
    // with or without --no-qr.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--listen", "127.0.0.1:0"},
          std::vector<std::string>{"--listen", "127.0.0.1:0", "--no-qr"}}) {
        const std::string err = printed(options);
        EXPECT_EQ(err.find("a phone"), std::string::npos) << err;
        EXPECT_EQ(err.find(CODE_ROW_START), std::string::npos) << err;
    }
}

}  // namespace
