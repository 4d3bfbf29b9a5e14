#include "net/signing_fixture.h"

#include <cstdint>
#include <memory>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

void put16(std::string& bytes, size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

bool run(const std::vector<std::string>& argv, std::string* error) {
    if (runAndCapture(argv).exitStatus == 0) return true;
    *error = "failed: " + argv[0] + " " + (argv.size() > 1 ? argv[1] : "");
    return false;
}

SigningFixture makeFixture(const std::filesystem::path& folder) {
    SigningFixture f;
    f.folder = folder;
    const auto p = [&](const char* name) { return (folder / name).string(); };
    f.unsignedExe = folder / "plain.exe";
    f.signedExe = folder / "signed.exe";
    f.strangerSignedExe = folder / "stranger.exe";
    f.emailSignedExe = folder / "email.exe";
    f.caPem = folder / "ca.pem";
    f.publisherPem = folder / "publisher.pem";
    writeBytes(f.unsignedExe, minimalPeProgram());
    writeBytes(folder / "codesign.ext", "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n");
    writeBytes(folder / "email.ext", "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=emailProtection\n");
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"), "-out", p("ca.pem"),
         "-days", "30", "-subj", "/CN=Korvana Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", p("publisher.key"), "-out", p("publisher.csr"),
         "-subj", "/CN=Korvana Test Publisher"},
        {"openssl", "x509", "-req", "-in", p("publisher.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
         "-CAcreateserial", "-days", "30", "-extfile", p("codesign.ext"), "-out", p("publisher.pem")},
        {"openssl", "x509", "-req", "-in", p("publisher.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
         "-CAcreateserial", "-days", "30", "-extfile", p("email.ext"), "-out", p("email.pem")},
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("stranger.key"), "-out",
         p("stranger.pem"), "-days", "30", "-subj", "/CN=Stranger", "-addext", "extendedKeyUsage=codeSigning"},
        {"osslsigncode", "sign", "-certs", p("publisher.pem"), "-key", p("publisher.key"), "-h", "sha256", "-n",
         "Korvana", "-in", p("plain.exe"), "-out", p("signed.exe")},
        {"osslsigncode", "sign", "-certs", p("stranger.pem"), "-key", p("stranger.key"), "-h", "sha256", "-in",
         p("plain.exe"), "-out", p("stranger.exe")},
        {"osslsigncode", "sign", "-certs", p("email.pem"), "-key", p("publisher.key"), "-h", "sha256", "-in",
         p("plain.exe"), "-out", p("email.exe")},
    };
    for (const auto& step : steps)
        if (!run(step, &f.error)) break;
    return f;
}

}  // namespace

std::string minimalPeProgram() {
    std::string pe(0x400, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    put32(pe, 0x3C, 0x40);  // e_lfanew
    pe.replace(0x40, 4, std::string("PE\0\0", 4));
    const size_t coff = 0x44;
    put16(pe, coff, 0x14C);       // i386
    put16(pe, coff + 2, 1);       // one section
    put16(pe, coff + 16, 0xE0);   // optional header size
    put16(pe, coff + 18, 0x0102); // executable, 32-bit
    const size_t opt = coff + 20;
    put16(pe, opt, 0x10B);                // PE32
    put32(pe, opt + 4, 0x200);            // size of code
    put32(pe, opt + 16, 0x1000);          // entry point
    put32(pe, opt + 20, 0x1000);          // base of code
    put32(pe, opt + 28, 0x400000);        // image base
    put32(pe, opt + 32, 0x1000);          // section alignment
    put32(pe, opt + 36, 0x200);           // file alignment
    put16(pe, opt + 40, 4);               // OS version
    put16(pe, opt + 48, 4);               // subsystem version
    put32(pe, opt + 56, 0x2000);          // size of image
    put32(pe, opt + 60, 0x200);           // size of headers
    put16(pe, opt + 68, 2);               // GUI subsystem
    put32(pe, opt + 72, 0x100000);        // stack reserve
    put32(pe, opt + 76, 0x1000);          // stack commit
    put32(pe, opt + 80, 0x100000);        // heap reserve
    put32(pe, opt + 84, 0x1000);          // heap commit
    put32(pe, opt + 92, 16);              // number of data directories
    const size_t section = opt + 0xE0;
    pe.replace(section, 5, ".text");
    put32(pe, section + 8, 0x200);        // virtual size
    put32(pe, section + 12, 0x1000);      // virtual address
    put32(pe, section + 16, 0x200);       // raw size
    put32(pe, section + 20, 0x200);       // raw offset
    put32(pe, section + 36, 0x60000020);  // code, execute, read
    pe[0x200] = static_cast<char>(0xC3);  // ret
    for (size_t i = 0x201; i < 0x400; ++i) pe[i] = static_cast<char>(i * 7);
    return pe;
}

const SigningFixture& signingFixture() {
    static TempDir folder;
    static const SigningFixture fixture = makeFixture(folder.path());
    return fixture;
}

}  // namespace korvana::test
