/*
 * Builds a test certificate authority and a set of small Windows programs, signed in different
 * ways, in one temporary folder. makeFixture first queues openssl and osslsigncode commands, then
 * runs them in order, since later ones read files made by earlier ones. The first failure ends the
 * work and leaves its command in error. A local stamping server answers while the signing commands
 * run, and a last step uses the OpenSSL library to add a CMS time stamp. signingFixture does all
 * this once per process and hands out the same result afterwards.
 */
#include "net/signing_fixture.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>

#include "net/test_http_server.h"
#include "platform/desktop/process.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

void put16(std::string& bytes, size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Low byte first, as PE headers store numbers: 0x1000 becomes 00 10 00 00. It overwrites bytes in
// place, so the string must already reach at + 4; put16 likewise needs at + 2.
void put32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A failure replaces error with the full command line; success leaves it alone. An error still
// empty after the last step therefore means that every step passed.
bool run(const std::vector<std::string>& argv, std::string* error) {
    if (runAndCapture(argv).exitStatus == 0) return true;
    *error = "failed:";
    for (const auto& word : argv) *error += " " + word;
    return false;
}

// Midnight UTC as seconds since 1970. timegm ignores the local time zone, so the dates are the
// same on every machine: 2020, 6, 1 gives 1590969600.
std::string unixTime(int year, int month, int day) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    return std::to_string(::timegm(&parts));
}

// A small CA database for `openssl ca`, which can date certificates in the past.
constexpr const char* kCaConfig = R"([ca]
default_ca = test_ca
[test_ca]
database = $dir/index.txt
new_certs_dir = $dir
serial = $dir/serial
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
[root]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
[code_signing_ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
extendedKeyUsage = codeSigning
[code_signing]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = codeSigning
[lifetime_signing]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = codeSigning,1.3.6.1.4.1.311.10.3.13
[email]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = emailProtection
[time_stamping]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = critical,timeStamping
subjectKeyIdentifier = hash
)";

// `openssl ts -reply` as the test TSA: tokens stamped now, over SHA-256 imprints.
constexpr const char* kTsaConfig = R"([tsa]
default_tsa = test_tsa
[test_tsa]
serial = $dir/tsaserial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
)";

// The content of the last OCTET STRING in der, walking into every constructed element.
std::string lastOctetString(std::string_view der) {
    std::string found;
    while (der.size() >= 2) {
        const auto tag = static_cast<unsigned char>(der[0]);
        size_t length = static_cast<unsigned char>(der[1]);
        size_t header = 2;
        // Long form: the low seven bits tell how many length bytes follow. 82 01 00 has a count of
        // 2, a length of 256 and a header of 4 bytes.
        if (length & 0x80) {
            const size_t count = length & 0x7F;
            if (der.size() < 2 + count) break;
            length = 0;
            for (size_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(der[2 + i]);
            header += count;
        }
        // Content longer than what is left ends the walk with the result so far. The subtraction
        // cannot wrap, because the checks above ensure that the header fits.
        if (der.size() - header < length) break;
        const std::string_view body = der.substr(header, length);
        // A later find replaces an earlier one, which makes the last one win. Tag bit 0x20 marks a
        // constructed element; if nothing is found inside it, the earlier result stays.
        if (tag == 0x04) found = body;
        else if (tag & 0x20) {
            if (std::string inner = lastOctetString(body); !inner.empty()) found = inner;
        }
        der.remove_prefix(header + length);
    }
    return found;
}

std::string fromBase64(std::string text) {
    // EVP_DecodeBlock takes one unbroken run of characters, so the line breaks inside the text
    // have to go first.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    // Less than one group of four decodes to nothing, and the padding count below needs at least
    // two characters.
    if (text.size() < 4) return {};
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock counts padding as zero bytes, so these are cut off: TQ== reports 3, less two
    // = signs, leaving 1 byte. A negative size means bad input and gives an empty result.
    bytes.resize(size < 0 ? 0 : static_cast<size_t>(size) - static_cast<size_t>(std::count(text.end() - 2, text.end(), '=')));
    return bytes;
}

// A time-stamping server of the older Authenticode kind: the request carries the signature value
// (base64 DER); the answer is a PKCS#7 signature over it made by openssl, whose signer info
// becomes the countersignature. "/NAME" signs with NAME.pem and NAME.key.
Reply answerAuthenticodeStamp(const std::filesystem::path& folder, const ReceivedRequest& request) {
    // Drops the leading slash: /tsa selects tsa.pem and tsa.key.
    const std::string name = request.target.substr(1);
    const TempDir work;
    // The signature value lies inside other DER elements of the request; only its bare bytes are
    // signed.
    writeBytes(work / "value.bin", lastOctetString(fromBase64(request.body)));
    runAndCapture({"openssl", "cms", "-sign", "-binary", "-nodetach", "-nosmimecap", "-md", "sha256", "-in",
                   (work / "value.bin").string(), "-signer", (folder / (name + ".pem")).string(), "-inkey",
                   (folder / (name + ".key")).string(), "-outform", "DER", "-out", (work / "stamp.der").string()});
    Reply reply;
    reply.headers = {"Content-Type: application/octet-stream"};
    reply.body = readBytes(work / "stamp.der");
    return reply;
}

// The signature with an RFC 3161 token over its value made now by `openssl ts -reply`, then
// signed again in CMS form with the TSA named by its key identifier, as commercial authorities
// sign tokens that PKCS#7 parsers do not read.
std::string withCmsStamp(const std::filesystem::path& folder, const std::string& signature, std::string* error) {
    // d2i_PKCS7 moves the pointer it is given, so it gets this one to advance.
    const auto* cursor = reinterpret_cast<const unsigned char*>(signature.data());
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(signature.size())),
                                                     PKCS7_free);
    // Borrowed from p7, which must outlive it. Data that does not parse and a signature without a
    // signer both end as null here.
    PKCS7_SIGNER_INFO* signer = p7 ? sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7.get()), 0) : nullptr;
    if (!signer) {
        *error = "no signature to stamp";
        return {};
    }
    const TempDir work;
    const auto w = [&](const std::string& name) { return (work / name).string(); };
    // The stamp covers the signature value, not the program: it proves when that signature
    // existed.
    writeBytes(work / "value.bin", std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(signer->enc_digest)),
                                               static_cast<size_t>(ASN1_STRING_length(signer->enc_digest))));
    // dir has to stand before the sections, since the paths in the configuration are built from
    // it.
    writeBytes(work / "ts.cnf", "dir = " + work.path().string() + "\n" + kTsaConfig);
    writeBytes(work / "tsaserial", "01\n");
    const auto p = [&](const std::string& name) { return (folder / name).string(); };
    // A query for the value, a token that answers it, the time information taken out of that
    // token, and the same information signed again with -keyid. The -noverify in the third step
    // skips the check of the signer's chain, as only the content is wanted.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "ts", "-query", "-data", w("value.bin"), "-sha256", "-cert", "-no_nonce", "-out", w("query.tsq")},
        {"openssl", "ts", "-reply", "-config", w("ts.cnf"), "-queryfile", w("query.tsq"), "-signer", p("tsa.pem"),
         "-inkey", p("tsa.key"), "-token_out", "-out", w("token.der")},
        {"openssl", "cms", "-verify", "-noverify", "-binary", "-inform", "DER", "-in", w("token.der"), "-out",
         w("tstinfo.der")},
        {"openssl", "cms", "-sign", "-binary", "-nodetach", "-nosmimecap", "-keyid", "-econtent_type",
         "id-smime-ct-TSTInfo", "-md", "sha256", "-in", w("tstinfo.der"), "-signer", p("tsa.pem"), "-inkey",
         p("tsa.key"), "-outform", "DER", "-out", w("cms-token.der")},
    };
    for (const auto& step : steps)
        if (!run(step, error)) return {};
    const std::string token = readBytes(work / "cms-token.der");
    // Not freed here: the attribute takes it over when it is added to the signer.
    ASN1_STRING* value = ASN1_STRING_new();
    ASN1_STRING_set(value, token.data(), static_cast<int>(token.size()));
    constexpr const char* kStampOid = "1.3.6.1.4.1.311.3.3.1";
    int stampNid = OBJ_txt2nid(kStampOid);
    // The type is registered only if the library does not know it yet, because creating the same
    // identifier twice fails.
    if (stampNid == NID_undef) stampNid = OBJ_create(kStampOid, "rfc3161Stamp", "Authenticode RFC 3161 time stamp");
    // Added as an unsigned attribute, which the signature does not cover, so the publisher's
    // signature stays valid. V_ASN1_SEQUENCE stores the token's DER as it is.
    PKCS7_add_attribute(signer, stampNid, V_ASN1_SEQUENCE, value);
    // Starting from null makes i2d_PKCS7 allocate the buffer, which is why OPENSSL_free follows
    // the copy.
    unsigned char* der = nullptr;
    const int size = i2d_PKCS7(p7.get(), &der);
    std::string stamped = size > 0 ? std::string(reinterpret_cast<char*>(der), static_cast<size_t>(size)) : std::string();
    OPENSSL_free(der);
    return stamped;
}

// The paths are filled in before a command runs, so after a failure they may name files that do
// not exist. Callers have to look at error first.
SigningFixture makeFixture(const std::filesystem::path& folder) {
    SigningFixture f;
    f.folder = folder;
    const auto p = [&](const std::string& name) { return (folder / name).string(); };
    f.unsignedExe = folder / "plain.exe";
    f.signedExe = folder / "signed.exe";
    f.strangerSignedExe = folder / "stranger.exe";
    f.emailSignedExe = folder / "email.exe";
    f.nestedExe = folder / "nested.exe";
    f.expiredExe = folder / "expired.exe";
    f.stampedExe = folder / "stamped.exe";
    f.lateStampedExe = folder / "late.exe";
    f.lifetimeStampedExe = folder / "lifetime.exe";
    f.narrowTsaStampedExe = folder / "narrow-tsa.exe";
    f.legacyStampedExe = folder / "legacy.exe";
    f.legacyPublisherStampExe = folder / "legacy-publisher-stamp.exe";
    f.legacyExpiredExe = folder / "legacy-expired.exe";
    f.revokedExe = folder / "revoked.exe";
    f.notYetValidStampedExe = folder / "not-yet-valid.exe";
    f.strangerNestedExe = folder / "stranger-nested.exe";
    f.cmsStampedExe = folder / "cms-stamped.exe";
    f.caPem = folder / "ca.pem";
    f.caWithRevocationsPem = folder / "ca-crl.pem";
    f.publisherPem = folder / "publisher.pem";
    writeBytes(f.unsignedExe, minimalPeProgram());
    f.largeSignedExe = folder / "large.exe";
    std::string large = minimalPeProgram();
    // Adds 3 MiB plus 12345 bytes, so the data does not end on a round block. The pattern repeats
    // only every 251 bytes, which keeps neighbouring blocks of a power-of-two size from being
    // equal.
    for (size_t i = 0; i < (size_t{3} << 20) + 12345; ++i) large.push_back(static_cast<char>(i * 131 % 251));
    writeBytes(folder / "large-plain.exe", large);
    // openssl ca finds its files relative to the working folder unless told where.
    writeBytes(folder / "ca.cnf", "dir = " + folder.string() + "\n" + kCaConfig);
    // openssl ca expects its database and serial file to exist already: an empty list and a first
    // number.
    writeBytes(folder / "index.txt", "");
    writeBytes(folder / "serial", "01\n");
    // Commands are only collected until the loop near the end, so the order of the calls below is
    // the order in which they run.
    std::vector<std::vector<std::string>> steps;
    const auto request = [&](const std::string& name) {
        // With -nodes the key is stored without a passphrase, so no later command stops to ask for
        // one.
        steps.push_back({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", p(name + ".key"), "-out",
                         p(name + ".csr"), "-subj", "/CN=Korvana Test " + name});
    };
    // issuer "self" signs with its own key.
    const auto issue = [&](const std::string& name, const std::string& issuer, const std::string& profile,
                           const std::string& from, const std::string& to) {
        request(name);
        std::vector<std::string> step = {"openssl", "ca", "-batch", "-notext", "-config", p("ca.cnf"), "-in",
                                         p(name + ".csr"), "-out", p(name + ".pem"), "-extensions", profile,
                                         "-startdate", from, "-enddate", to};
        // The first authority has no certificate to name yet, so it signs its own request with the
        // key made for it.
        if (issuer == "self") step.insert(step.end(), {"-selfsign", "-keyfile", p(name + ".key")});
        else step.insert(step.end(), {"-cert", p(issuer + ".pem"), "-keyfile", p(issuer + ".key")});
        steps.push_back(step);
    };
    const std::string since = "20150101000000Z", until = "20450101000000Z";
    issue("ca", "self", "root", since, until);
    issue("publisher", "ca", "code_signing", since, until);
    issue("email", "ca", "email", since, until);
    // Valid for 2020 only and long over today: whether its signatures still count depends on a
    // time stamp.
    issue("old", "ca", "code_signing", "20200101000000Z", "20210101000000Z");
    issue("lifetime", "ca", "lifetime_signing", "20200101000000Z", "20210101000000Z");
    issue("tsa", "ca", "time_stamping", since, until);
    // This authority is limited to code signing, so the narrowtsa certificate below it claims a
    // use that its issuer does not allow.
    issue("codeca", "ca", "code_signing_ca", since, until);
    issue("narrowtsa", "codeca", "time_stamping", since, until);
    issue("revoked", "ca", "code_signing", since, until);
    // Its validity begins in 2021, after the stamp of June 2020 that not-yet-valid.exe gets.
    issue("future", "ca", "code_signing", "20210101000000Z", until);
    const std::vector<std::string> caTool = {"openssl", "ca", "-batch", "-config", p("ca.cnf"), "-cert", p("ca.pem"),
                                             "-keyfile", p("ca.key")};
    const auto caStep = [&](std::vector<std::string> words) {
        words.insert(words.begin(), caTool.begin(), caTool.end());
        steps.push_back(words);
    };
    // Has to come after revoked.pem is issued and before the list is generated, or the list would
    // not contain it.
    caStep({"-revoke", p("revoked.pem")});
    caStep({"-gencrl", "-crldays", "3650", "-out", p("crl.pem")});
    // The paths are passed as arguments, not pasted into the script, so blanks in them do no harm.
    // The second sh only fills $0.
    steps.push_back({"sh", "-c", "cat \"$1\" \"$2\" > \"$3\"", "sh", p("ca.pem"), p("crl.pem"), p("ca-crl.pem")});
    steps.push_back({"sh", "-c", "cat \"$1\" \"$2\" > \"$3\"", "sh", p("narrowtsa.pem"), p("codeca.pem"),
                     p("narrowtsa-chain.pem")});
    // Self-signed and unknown to the test authority, but marked for code signing, so it fails on
    // trust alone and not on its usage.
    steps.push_back({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("stranger.key"), "-out",
                     p("stranger.pem"), "-days", "30", "-subj", "/CN=Stranger", "-addext",
                     "extendedKeyUsage=codeSigning"});
    const auto sign = [&](const std::string& signer, const std::string& in, const std::string& out,
                          std::vector<std::string> extra) {
        std::vector<std::string> step = {"osslsigncode", "sign", "-certs", p(signer + ".pem"), "-key", p(signer + ".key"),
                                         "-h", "sha256", "-n", "Korvana"};
        // The extra options go in before the file names. -in names an existing program or the
        // output of an earlier sign call.
        step.insert(step.end(), extra.begin(), extra.end());
        step.insert(step.end(), {"-in", p(in), "-out", p(out)});
        steps.push_back(step);
    };
    const std::string signedOn = unixTime(2020, 6, 1);
    const auto stampedOn = [&](const std::string& when) {
        // The claimed signing time stays at June 2020, while the stamp's time varies: a check that
        // believed the claim would see no difference between stamped.exe and late.exe.
        return std::vector<std::string>{"-time", signedOn, "-TSA-certs", p("tsa.pem"), "-TSA-key", p("tsa.key"), "-TSA-time", when};
    };
    sign("publisher", "plain.exe", "signed.exe", {});
    sign("publisher", "large-plain.exe", "large.exe", {});
    sign("stranger", "plain.exe", "stranger.exe", {});
    sign("email", "plain.exe", "email.exe", {});
    sign("revoked", "plain.exe", "revoked.exe", {});
    // Nesting adds a second signature to a program that already has one, so stranger.exe and
    // signed.exe must exist by now. The two results hold the same pair of signers in opposite
    // order.
    sign("publisher", "stranger.exe", "nested.exe", {"-nest"});
    sign("stranger", "signed.exe", "stranger-nested.exe", {"-nest"});
    // Claims a signing time within the certificate's validity, but no stamp confirms it.
    sign("old", "plain.exe", "expired.exe", {"-time", unixTime(2020, 6, 2)});
    sign("old", "plain.exe", "stamped.exe", stampedOn(signedOn));
    // The stamp is from June 2022, while the certificate ended on 1 January 2021.
    sign("old", "plain.exe", "late.exe", stampedOn(unixTime(2022, 6, 1)));
    // Same dates as stamped.exe; only the additional usage in the certificate differs.
    sign("lifetime", "plain.exe", "lifetime.exe", stampedOn(signedOn));
    sign("future", "plain.exe", "not-yet-valid.exe", stampedOn(signedOn));
    sign("old", "plain.exe", "narrow-tsa.exe",
         {"-time", signedOn, "-TSA-certs", p("narrowtsa-chain.pem"), "-TSA-key", p("narrowtsa.key"), "-TSA-time", signedOn});
    // Has to stay alive until the loop below has run, as the -t commands contact it then. Its
    // certificates are also made by earlier steps of that loop.
    const TestHttpServer stamps([&folder](const ReceivedRequest& request) { return answerAuthenticodeStamp(folder, request); });
    sign("publisher", "plain.exe", "legacy.exe", {"-t", stamps.url("/tsa")});
    // Here the stamp is signed with a code signing certificate, which is not marked for time
    // stamping.
    sign("publisher", "plain.exe", "legacy-publisher-stamp.exe", {"-t", stamps.url("/publisher")});
    // The stamping server stamps at the current time, which is after the old certificate ended.
    sign("old", "plain.exe", "legacy-expired.exe", {"-t", stamps.url("/tsa")});
    for (const auto& step : steps)
        if (!run(step, &f.error)) return f;
    const std::string cmsStamped = withCmsStamp(folder, extractedSignature(f.signedExe), &f.error);
    // The signature made for signed.exe fits a fresh copy of the program, because minimalPeProgram
    // returns the same bytes on every call and the Authenticode digest leaves out the certificate
    // table and its directory entry.
    if (!cmsStamped.empty()) writeBytes(f.cmsStampedExe, withCertificateTable(minimalPeProgram(), {cmsStamped}));
    return f;
}

}  // namespace

// Builds 0x400 bytes: headers in the first half, one code section in the second. The parts follow
// on from each other: the PE mark at 0x40, the file header at 0x44, the optional header at 0x58
// and the section header at 0x138.
std::string minimalPeProgram() {
    std::string pe(0x400, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    put32(pe, 0x3C, 0x40);  // e_lfanew
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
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
    // 96 bytes of fields and 16 entries of 8 bytes make up the 0xE0 declared as the optional
    // header size. They stay zero, so the program starts without a certificate table.
    put32(pe, opt + 92, 16);              // number of data directories
    const size_t section = opt + 0xE0;
    pe.replace(section, 5, ".text");
    put32(pe, section + 8, 0x200);        // virtual size
    put32(pe, section + 12, 0x1000);      // virtual address
    put32(pe, section + 16, 0x200);       // raw size
    put32(pe, section + 20, 0x200);       // raw offset
    put32(pe, section + 36, 0x60000020);  // code, execute, read
    pe[0x200] = static_cast<char>(0xC3);  // ret
    // Varied filler after the ret, so a digest covers more than zeros.
    for (size_t i = 0x201; i < 0x400; ++i) pe[i] = static_cast<char>(i * 7);
    return pe;
}

std::string extractedSignature(const std::filesystem::path& exe) {
    // Removed with its contents on return, by which time the signature has been read into the
    // result.
    const TempDir dir;
    runAndCapture({"osslsigncode", "extract-signature", "-in", exe.string(), "-out", (dir / "signature.der").string()});
    return readBytes(dir / "signature.der");
}

// Needs a program with the header layout of minimalPeProgram, since the directory entry is written
// at a fixed offset.
std::string withCertificateTable(std::string program, const std::vector<std::string>& signatures) {
    const size_t tableAt = program.size();
    for (const auto& der : signatures) {
        std::string entry(8, '\0');
        // The stored length counts the 8-byte header and the signature, but not the padding added
        // below. A signature of 13 bytes gives 21, and the entry then takes up 24.
        put32(entry, 0, static_cast<std::uint32_t>(8 + der.size()));
        put16(entry, 4, 0x0200);  // WIN_CERT_REVISION_2_0
        put16(entry, 6, 0x0002);  // WIN_CERT_TYPE_PKCS_SIGNED_DATA
        entry += der;
        entry.resize((entry.size() + 7) & ~size_t{7}, '\0');
        program += entry;
    }
    const size_t certificateEntry = 0x58 + 96 + 4 * 8;  // PE32 data directory 4 of minimalPeProgram
    // Unlike the other directories this one holds a file offset, not a virtual address. The size
    // after it covers all entries with their padding.
    put32(program, certificateEntry, static_cast<std::uint32_t>(tableAt));
    put32(program, certificateEntry + 4, static_cast<std::uint32_t>(program.size() - tableAt));
    return program;
}

const SigningFixture& signingFixture() {
    // Static, so the files remain until the process ends. Declared before fixture because that is
    // built inside this folder; both are set up on the first call only.
    static TempDir folder;
    static const SigningFixture fixture = makeFixture(folder.path());
    return fixture;
}

}  // namespace korvana::test
