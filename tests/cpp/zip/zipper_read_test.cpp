// Reading archives made by the peer archivers, checked against their extractor and the source files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "zip/ZipperArchive.h"
#include "zip/ZipperCrypt.h"
#include "zip/ZipperException.h"
#include "zip_test_support.h"

using namespace zip_test;

namespace {

// What each archive is made of: name in the archive -> bytes.
const std::map<std::string, std::string>& source_files()
{
    // Built once, on the first call, and shared by every test. It covers an empty member, a name
    // with spaces and mixed case, incompressible noise and a file under a folder. Because of that
    // folder, the peer archivers also store a folder entry, which the tests skip when they count
    // members.
    static const std::map<std::string, std::string> files = {
        {"hello.txt", "hello, world\n"},
        {"empty.txt", ""},
        {"Mixed Case Name.TXT", sample_text(3000, 3)},
        {"noise.bin", sample_noise(150000)},
        {"big.txt", sample_text(300000, 5)},
        {"sub/nested.txt", sample_text(5000, 9)},
    };
    return files;
}

class PeerArchives : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It writes the sources under src and then
    // builds every archive with the external tools, so each test reads the same files.
    static void SetUpTestSuite()
    {
        dir = std::make_unique<zev_temp_folder>("zip_read");
        fs::path src = *dir / "src";
        for (const auto& [name, bytes] : source_files()) zev_test_write_file(src / name, bytes);
        // The tools run from inside src, so the names they store are relative to it rather than
        // carrying the temporary folder's path.
        std::string in_src = "cd " + quote(src) + " && ";
        // An ASSERT inside the lambda returns only from the lambda. A failed tool is recorded and
        // the remaining archives are still built, but the failed one never gets an entry in paths.
        auto make = [&](const std::string& name, const std::string& command) {
            int status = 0;
            run(in_src + command + " >/dev/null 2>&1", &status);
            ASSERT_EQ(status, 0) << command;
            paths[name] = *dir / name;
        };
        // Output goes to the folder root, outside src, so that "zip -r ." does not pick up the
        // archives being written into the sources.
        std::string out = quote(dir->root) + "/";
        make("deflated.zip", "zip -q -r " + out + "deflated.zip .");
        make("stored.zip", "zip -q -0 -r " + out + "stored.zip .");
        make("zip_crypt.zip", "zip -q -r -P secret " + out + "zip_crypt.zip .");
        // 7z is told to use the traditional cipher so that both encrypted archives can be read by
        // the library. The two peers still differ in whether the sizes follow the data, which
        // BothPasswordCheckRulesAreMet checks.
        make("7z_crypt.zip", "7z a -tzip -psecret -mem=ZipCrypto " + out + "7z_crypt.zip .");
        // With 64 KiB volumes the roughly half megabyte of sources spans several files: split.z01,
        // split.z02 and so on, with the last volume keeping the name split.zip.
        make("split.zip", "zip -q -r -s 64k " + out + "split.zip .");
        // The same archive behind a 1000-byte stub, as a self-extractor carries it.
        zev_test_write_file(*dir / "stub.zip", std::string(1000, 'S') + zev_test_read_file(*dir / "deflated.zip"));
        // The offsets stored inside still count from the start of the original archive, so the
        // reader has to detect the 1000 leading bytes and add them.
        paths["stub.zip"] = *dir / "stub.zip";
    }
    // Releases the temporary folder object after the last test of the suite.
    static void TearDownTestSuite() { dir.reset(); }

    // Static members, so the folder and the archive paths built in SetUpTestSuite are shared by
    // every test in the suite.
    static std::unique_ptr<zev_temp_folder> dir;
    static std::map<std::string, fs::path> paths;
};

std::unique_ptr<zev_temp_folder> PeerArchives::dir;
std::map<std::string, fs::path> PeerArchives::paths;

// Uses EXPECT rather than ASSERT so that a failed extraction still returns, yielding a string the
// caller compares. An empty member may have no data pointer; the empty literal with length 0
// covers that. WORD keeps only the low 16 bits of the index, so -1 becomes 65535.
std::string extract(CZipperArchive& archive, int index)
{
    CZipperMemFile mem;
    EXPECT_TRUE(archive.ExtractFile(WORD(index), mem));
    return std::string(mem.GetData() ? mem.GetData() : "", size_t(mem.GetLength()));
}

// True when the password passes the one-byte check of the member's encryption header.
bool passes_check(const fs::path& file, const CZipperFileHeader& h, const char* password)
{
    // m_uOffset is the offset of the member's local header. That header has a fixed 30-byte part,
    // with the name length at byte 26 and the extra length at byte 28, both little-endian. For
    // example, a 7-byte name with no extra field puts the data at offset + 37.
    std::string bytes = zev_test_read_file(file);
    size_t at = h.m_uOffset;
    if (at + 30 > bytes.size()) return false;
    auto word = [&](size_t i) { return size_t(BYTE(bytes[i])) | size_t(BYTE(bytes[i + 1])) << 8; };
    size_t data = at + 30 + word(at + 26) + word(at + 28);
    if (data + CZipperCrypt::HEADER_SIZE > bytes.size()) return false;
    std::string head = bytes.substr(data, CZipperCrypt::HEADER_SIZE);
    // Decodes only the encryption header, with a fresh cipher keyed from the given password, and
    // leaves the archive untouched.
    CZipperCrypt crypt;
    crypt.Init(password, std::strlen(password));
    crypt.Decode(head.data(), head.size());
    // When sizes follow the data, the check byte is the high byte of the modification time;
    // otherwise it is the high byte of the CRC.
    BYTE check = h.IsDataDescriptor() ? BYTE(h.m_uModTime >> 8) : BYTE(h.m_uCrc32 >> 24);
    return BYTE(head.back()) == check;
}

// Takes ownership of the caught exception and deletes it, so the caller must not use e afterwards.
// It returns the library's cause code, or -1 for an exception of another type.
int code_of(CException* e)
{
    auto* z = dynamic_cast<CZipperException*>(e);
    int code = z ? z->m_iCause : -1;
    e->Delete();
    return code;
}

}  // namespace

TEST_F(PeerArchives, EveryMemberMatchesTheSourceAndThePeerExtractor)
{
    // peer_reads_it is false only for split.zip, so unzip is never run on the split archive. An
    // empty password means SetPassword is not called.
    struct Case { const char* archive; const char* password; bool peer_reads_it; } cases[] = {
        {"deflated.zip", "", true},   {"stored.zip", "", true},  {"zip_crypt.zip", "secret", true},
        {"7z_crypt.zip", "secret", true}, {"split.zip", "", false}, {"stub.zip", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        CZipperArchive archive;
        archive.Open(paths[c.archive].c_str(), CZipperArchive::zipOpenReadOnly);
        if (*c.password) {
            ASSERT_TRUE(archive.SetPassword(c.password));
        }
        size_t files = 0;
        // The loop walks every entry, folders included. Folders are skipped, and the file names
        // are normalised to forward slashes without a leading "./" so they can be looked up among
        // the sources.
        for (int i = 0; i < archive.GetCount(); ++i) {
            CZipperFileHeader h;
            ASSERT_TRUE(archive.GetFileInfo(h, WORD(i)));
            std::string name = h.GetFileName().GetString();
            if (h.IsFolder()) continue;
            std::string posix = name;
            for (char& ch : posix) {
                if (ch == '\\') ch = '/';
            }
            if (posix.rfind("./", 0) == 0) posix = posix.substr(2);
            // ASSERT here ends the whole test, because a member with an unknown name cannot be
            // compared with anything.
            ASSERT_TRUE(source_files().count(posix)) << name;
            std::string got = extract(archive, i);
            EXPECT_EQ(got, source_files().at(posix)) << name;
            if (c.peer_reads_it) {
                // The peer gets the same password through -P, so both readers decrypt with it.
                std::string pw = *c.password ? std::string("-P ") + c.password + " " : "";
                EXPECT_EQ(got, run("unzip -p " + pw + quote(paths[c.archive]) + " " + quote(posix) + " 2>/dev/null"))
                    << name;
            }
            ++files;
        }
        // Counts file members only. A missing member or a duplicate changes the count.
        EXPECT_EQ(files, source_files().size());
        archive.Close();
        EXPECT_TRUE(archive.IsClosed());
    }
}

TEST_F(PeerArchives, BothPasswordCheckRulesAreMet)
{
    // The peers differ in how the last byte of the encryption header is checked: against the
    // time when sizes follow the data, against the CRC otherwise.
    struct Case { const char* archive; bool descriptor; } cases[] = {{"zip_crypt.zip", true}, {"7z_crypt.zip", false}};
    for (const Case& c : cases) {
        CZipperArchive archive;
        archive.Open(paths[c.archive].c_str(), CZipperArchive::zipOpenReadOnly);
        // Each test opens its own archive. FindFile returns -1 for a name it does not find, which
        // the ASSERT catches before GetHeader.
        int index = archive.FindFile("big.txt", CZipperArchive::ffNoCaseSens);
        ASSERT_GE(index, 0) << c.archive;
        const CZipperFileHeader* h = archive.GetHeader(WORD(index));
        EXPECT_TRUE(h->IsEncrypted());
        EXPECT_EQ(h->IsDataDescriptor(), c.descriptor) << c.archive;
        // Extraction has to succeed under whichever check rule the header flag selects.
        archive.SetPassword("secret");
        EXPECT_EQ(extract(archive, index), source_files().at("big.txt"));
    }
}

TEST_F(PeerArchives, WrongOrMissingPasswordFailsBeforeAnyOutput)
{
    // Both encrypted archives go through the same steps: no password, wrong passwords, then the
    // right one, all on one open archive.
    for (const char* name : {"zip_crypt.zip", "7z_crypt.zip"}) {
        SCOPED_TRACE(name);
        CZipperArchive archive;
        archive.Open(paths[name].c_str(), CZipperArchive::zipOpenReadOnly);
        // The index is not checked here. WORD(-1) would become 65535 and the extraction calls
        // below would not succeed.
        int index = archive.FindFile("big.txt", CZipperArchive::ffNoCaseSens);
        CZipperMemFile mem;
        try {
            archive.ExtractFile(WORD(index), mem);
            ADD_FAILURE() << "no password accepted";
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), CZipperException::badPassword);
        }
        // The exception has to come before any byte is written to the memory file.
        EXPECT_EQ(mem.GetLength(), 0u);
        // Confirms the helper agrees with the library on the right password; otherwise the skip
        // below would be meaningless.
        ASSERT_TRUE(passes_check(paths[name], *archive.GetHeader(WORD(index)), "secret"));
        // One wrong password in 256 passes the one-byte check of the random header the peer
        // wrote; that case is the crafted enc_check_passes.zip, which fails on its data.
        for (const char* wrong : {"Secret", "secreT", "wrong", "x", "secret2", "s3cret"}) {
            // A wrong password that happens to pass the one-byte check is skipped, because it can
            // only fail later, on the data.
            if (passes_check(paths[name], *archive.GetHeader(WORD(index)), wrong)) continue;
            archive.SetPassword(wrong);
            CZipperMemFile out;
            try {
                archive.ExtractFile(WORD(index), out);
                ADD_FAILURE() << wrong;
            } catch (CException* e) {
                EXPECT_EQ(code_of(e), CZipperException::badPassword) << wrong;
                EXPECT_EQ(out.GetLength(), 0u) << wrong;
            }
        }
        // A later member still opens with the right password: nothing was left half open.
        archive.SetPassword("secret");
        EXPECT_EQ(extract(archive, index), source_files().at("big.txt"));
    }
}

// Setting a password with a byte above 127 returns false and also drops the previously accepted
// password. The extraction then fails with badPassword.
TEST_F(PeerArchives, PasswordWithBytesAbove127IsRefused)
{
    CZipperArchive archive;
    archive.Open(paths["zip_crypt.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
    ASSERT_TRUE(archive.SetPassword("secret"));
    // The literal is split in two because "\xE9c..." would read c as a further hex digit of the
    // escape.
    EXPECT_FALSE(archive.SetPassword("s\xE9" "cret"));
    EXPECT_TRUE(archive.GetPassword().IsEmpty());
    CZipperMemFile mem;
    try {
        archive.ExtractFile(WORD(archive.FindFile("hello.txt", 2)), mem);
        ADD_FAILURE();
    } catch (CException* e) {
        EXPECT_EQ(code_of(e), CZipperException::badPassword);
    }
}

TEST_F(PeerArchives, NamesAreFoundWhateverTheCaseAndSeparator)
{
    CZipperArchive archive;
    archive.Open(paths["deflated.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
    // Turns on the fast name lookup before the cases run.
    archive.EnableFindFast();
    // The stored names use backslashes. A forward slash is accepted only without case sensitivity.
    // name_only matches the last part of the name, so "nested.txt" is found only with it set.
    struct Case { const char* name; int mode; bool name_only; bool found; } cases[] = {
        {"sub\\nested.txt", CZipperArchive::ffNoCaseSens, false, true},
        {"SUB/NESTED.TXT", CZipperArchive::ffNoCaseSens, false, true},
        {"SUB/NESTED.TXT", CZipperArchive::ffCaseSens, false, false},
        {"sub\\nested.txt", CZipperArchive::ffCaseSens, false, true},
        {"nested.txt", CZipperArchive::ffNoCaseSens, false, false},  // a bare name under a folder
        {"nested.txt", CZipperArchive::ffNoCaseSens, true, true},
        {"mixed case name.txt", CZipperArchive::ffDefault, false, true},
        {"missing.txt", CZipperArchive::ffNoCaseSens, false, false},
        {"", CZipperArchive::ffNoCaseSens, false, false},
    };
    for (const Case& c : cases) {
        int index = archive.FindFile(c.name, c.mode, c.name_only);
        EXPECT_EQ(index >= 0, c.found) << c.name << " mode " << c.mode;
        // The stored name must equal the query apart from case, unless the query holds a '/',
        // which can never equal the backslash the archive stores.
        if (index >= 0 && !c.name_only) {
            CString stored = archive.GetHeader(WORD(index))->GetFileName();
            EXPECT_EQ(stored.CompareNoCase(CString(c.name).GetString()) == 0 ||
                          std::string(c.name).find('/') != std::string::npos,
                      true);
        }
    }
}

TEST_F(PeerArchives, FoldersEmptyMembersAndTheClosedArchive)
{
    CZipperArchive archive;
    // A closed archive answers every lookup with -1 rather than throwing.
    EXPECT_EQ(archive.FindFile("hello.txt"), -1);  // closed
    archive.Open(paths["deflated.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
    // The folder is found by its stored name with a trailing backslash. Extracting it returns
    // false, while the empty member extracts to zero bytes.
    int folder = archive.FindFile("sub\\", 2);
    ASSERT_GE(folder, 0);
    EXPECT_TRUE(archive.GetHeader(WORD(folder))->IsFolder());
    CZipperMemFile mem;
    EXPECT_FALSE(archive.ExtractFile(WORD(folder), mem));
    int empty = archive.FindFile("empty.txt", 2);
    ASSERT_GE(empty, 0);
    EXPECT_TRUE(archive.ExtractFile(WORD(empty), mem));
    EXPECT_EQ(mem.GetLength(), 0u);
    CZipperFileHeader h;
    // Index 999 is past the last member, and both calls return false.
    EXPECT_FALSE(archive.GetFileInfo(h, 999));
    EXPECT_FALSE(archive.ExtractFile(999, mem));
}

TEST_F(PeerArchives, StubInFrontShiftsEveryOffset)
{
    CZipperArchive archive;
    archive.Open(paths["stub.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
    // The 1000 bytes of the stub are recorded as the bytes before the archive, and the extraction
    // through the shifted offsets must still return the source.
    EXPECT_EQ(archive.m_centralDir.m_info.m_uBytesBeforeZip, 1000u);
    EXPECT_EQ(extract(archive, archive.FindFile("big.txt", 2)), source_files().at("big.txt"));
}

TEST_F(PeerArchives, SplitArchiveReadsAcrossVolumesAndMissesAVolumeCleanly)
{
    ASSERT_TRUE(fs::exists(*dir / "split.z01"));
    ASSERT_TRUE(fs::exists(*dir / "split.z02"));
    {
        CZipperArchive archive;
        archive.Open(paths["split.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
        EXPECT_TRUE(archive.m_storage.IsSplit());
        EXPECT_EQ(extract(archive, archive.FindFile("big.txt", 2)), source_files().at("big.txt"));
    }
    // Without its first volume the archive opens from the last one but its members fail.
    fs::path copy = *dir / "copy";
    fs::create_directories(copy);
    for (const char* v : {"split.z02", "split.z03", "split.z04", "split.z05", "split.zip"})
        if (fs::exists(*dir / v)) fs::copy_file(*dir / v, copy / v);
    CZipperArchive archive;
    try {
        // Opening can succeed because the central directory is on the last volume. The catch below
        // also accepts a failure at Open.
        archive.Open((copy / "split.zip").c_str(), CZipperArchive::zipOpenReadOnly);
        // Members are in volume order: the first file member lies in the missing volume.
        int index = 0;
        while (archive.GetHeader(WORD(index))->IsFolder()) ++index;
        // Disks are numbered from 0, so disk 0 is split.z01, the volume that is missing.
        EXPECT_EQ(archive.GetHeader(WORD(index))->m_uDiskStart, 0);
        CZipperMemFile mem;
        archive.ExtractFile(WORD(index), mem);
        ADD_FAILURE() << "a missing volume went unnoticed";
    } catch (CException* e) {
        EXPECT_FALSE(error_text(e).empty());
        e->Delete();
    }
}

// Without a middle volume, every member that needs it fails with a clear error, and the archive
// stays open: every member lying wholly on the volumes that are there still reads back whole,
// also after those failures.
TEST_F(PeerArchives, MissingMiddleVolumeFailsOnlyTheMembersThatNeedIt)
{
    fs::path copy = *dir / "no_middle";
    fs::create_directories(copy);
    // Copies every split volume except split.z02, which is disk 1.
    for (const auto& e : fs::directory_iterator(dir->root))
        if (e.path().stem() == "split" && e.path().filename() != "split.z02") fs::copy_file(e.path(), copy / e.path().filename());
    ASSERT_TRUE(fs::exists(copy / "split.z03"));
    CZipperArchive archive;
    archive.Open((copy / "split.zip").c_str(), CZipperArchive::zipOpenReadOnly);
    // Members in volume order: one lies wholly outside volume 1 (split.z02) when it starts after
    // it or when the next one still starts on volume 0.
    std::vector<int> present, needing;
    // Names are kept by index so that failure messages and the later lookups need not read the
    // headers again.
    std::map<int, std::string> names;
    for (int i = 0; i < archive.GetCount(); ++i) {
        const CZipperFileHeader* h = archive.GetHeader(WORD(i));
        names[i] = h->GetFileName().GetString();
        if (h->IsFolder()) continue;
        // A member that starts on disk 0 and whose successor also starts on disk 0 ends on disk 0.
        // The last member never has a successor, so if it starts on disk 0 or 1 it counts as
        // needing disk 1.
        bool next_on_first = i + 1 < archive.GetCount() && archive.GetHeader(WORD(i + 1))->m_uDiskStart == 0;
        if (h->m_uDiskStart >= 2 || next_on_first) present.push_back(i);
        else if (h->m_uDiskStart <= 1) needing.push_back(i);
    }
    ASSERT_FALSE(present.empty());
    ASSERT_FALSE(needing.empty());
    for (int i : needing) {
        CZipperMemFile mem;
        try {
            archive.ExtractFile(WORD(i), mem);
            ADD_FAILURE() << "a missing volume went unnoticed: " << names[i];
        } catch (CException* e) {
            EXPECT_FALSE(error_text(e, true).empty());
        }
        // A failed member must not close the archive; the present members are read afterwards
        // through the same object.
        EXPECT_FALSE(archive.IsClosed());
    }
    for (int i : present) {
        const std::string& name = names[i];
        // The name lookup must still give the same index after the failures.
        ASSERT_EQ(archive.FindFile(name.c_str(), CZipperArchive::ffNoCaseSens), i) << name;
        std::string posix = name;
        for (char& ch : posix)
            if (ch == '\\') ch = '/';
        if (posix.rfind("./", 0) == 0) posix = posix.substr(2);
        EXPECT_EQ(extract(archive, i), source_files().at(posix)) << name;
    }
}

TEST_F(PeerArchives, UnsupportedMethodsFailAsDamaged)
{
    // Each variant is a member the library does not read. The AES variant needs a password, which
    // is why "X" is set below for every case.
    const char* variants[] = {"-mm=Deflate64", "-mm=BZip2", "-mem=AES256 -pX"};
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        fs::path out = *dir / "method.zip";
        // Removes the previous case's archive so that 7z writes a new one instead of adding to it.
        fs::remove(out);
        int status = 0;
        run("cd " + quote(*dir / "src") + " && 7z a -tzip " + v + " " + quote(out) + " big.txt >/dev/null 2>&1", &status);
        ASSERT_EQ(status, 0);
        CZipperArchive archive;
        archive.Open(out.c_str(), CZipperArchive::zipOpenReadOnly);
        archive.SetPassword("X");
        CZipperMemFile mem;
        try {
            archive.ExtractFile(0, mem);
            ADD_FAILURE();
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), CZipperException::badZipFile);
        }
    }
}

// Forms of the format the library does not read are refused with error 101, and the text says
// which form it met: AES encryption, another compression method, a Zip64 archive, a member whose
// central record or local header is in the Zip64 form.
TEST_F(PeerArchives, UnsupportedFormsAreRefusedSayingWhich)
{
    // The 7z and zip commands run from src so that big.txt and hello.txt are found there.
    std::string src = "cd " + quote(*dir / "src") + " && ";
    // Builds a stored member by hand. Its local header is plain, but its central record sets both
    // sizes to 0xFFFFFFFF and carries the real sizes in an extra field with id 1 and 16 bytes of
    // two 64-bit values.
    const char* central_zip64 =
        "import struct, sys, zlib\n"
        "name, data = b'c.txt', b'central zip64'\n"
        "crc = zlib.crc32(data)\n"
        "local = struct.pack('<IHHHHHIIIHH', 0x04034B50, 45, 0, 0, 0, 0x21, crc, len(data), len(data), len(name), 0) + name + data\n"
        "extra = struct.pack('<HHQQ', 1, 16, len(data), len(data))\n"
        "cd = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 45, 45, 0, 0, 0, 0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name),\n"
        "                 len(extra), 0, 0, 0, 0, 0) + name + extra\n"
        "end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 1, 1, len(cd), len(local), 0)\n"
        "open(sys.argv[1], 'wb').write(local + cd + end)\n";
    // Python's zipfile writes the member with the 64-bit form forced, so the local header is in
    // the Zip64 form.
    const char* local_zip64 =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    with z.open('l.txt', 'w', force_zip64=True) as f: f.write(b'local zip64')\n";
    // at_open says whether Open itself must throw. Otherwise the failure has to come from the
    // first extraction, and the archive stays open.
    struct Case { std::string make; bool at_open; const char* reason; } cases[] = {
        {src + "7z a -tzip -mem=AES256 -pX OUT big.txt", false, "encrypted with AES"},
        {src + "7z a -tzip -mm=Deflate64 OUT big.txt", false, "compression method 9 is not supported"},
        {src + "zip -q -fz OUT hello.txt", true, "the archive is in the Zip64 form"},
        {"cp " + quote(data_file("zip64.zip")) + " OUT", true, "the archive is in the Zip64 form"},
        {std::string("python3 -c \"") + central_zip64 + "\" OUT", false, "the member is in the Zip64 form"},
        {std::string("python3 -c \"") + local_zip64 + "\" OUT", false, "local header is in the Zip64 form"},
    };
    fs::path out = *dir / "unsupported.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        fs::remove(out);
        std::string make = c.make;
        // Replaces only the first "OUT" in the command with the quoted output path.
        make.replace(make.find("OUT"), 3, quote(out));
        int status = 0;
        run(make + " >/dev/null 2>&1", &status);
        ASSERT_EQ(status, 0);
        CZipperArchive archive;
        try {
            archive.Open(out.c_str(), CZipperArchive::zipOpenReadOnly);
            EXPECT_FALSE(c.at_open) << "opened";
            archive.SetPassword("X");
            CZipperMemFile mem;
            archive.ExtractFile(0, mem);
            ADD_FAILURE() << "extracted";
        } catch (CException* e) {
            auto* z = dynamic_cast<CZipperException*>(e);
            EXPECT_EQ(z ? z->m_iCause : -1, CZipperException::badZipFile);
            std::string text = error_text(e, true);
            // Every refusal shares the badZipFile cause and the same leading text, followed by the
            // form that was met.
            EXPECT_EQ(text.rfind("Damaged or not a zip file: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
        // A failure during Open leaves the archive closed; a failure during extraction leaves it
        // open.
        EXPECT_EQ(archive.IsClosed(), c.at_open);
    }
}

TEST_F(PeerArchives, EndRecordSearchCoversTheLongestComment)
{
    // The peer's archive with the longest comment a record can carry.
    std::string bytes = zev_test_read_file(paths["deflated.zip"]);
    // rfind finds the last end-record signature. The record's comment length sits at 20 bytes from
    // the signature, so cutting there drops the old comment and its length.
    size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    bytes.resize(end + 20);
    // 0xFFFF is the largest comment length, so the record now ends 22 + 65535 bytes before the end
    // of the file.
    bytes += std::string("\xFF\xFF", 2) + std::string(65535, 'c');
    fs::path commented = *dir / "commented.zip";
    zev_test_write_file(commented, bytes);
    {
        CZipperArchive archive;
        archive.Open(commented.c_str(), CZipperArchive::zipOpenReadOnly);
        EXPECT_EQ(archive.GetGlobalComment().GetLength(), 65535);
        EXPECT_EQ(extract(archive, archive.FindFile("hello.txt", 2)), "hello, world\n");
    }
    EXPECT_EQ(run("unzip -p " + quote(commented) + " hello.txt"), "hello, world\n");
    // One byte more of anything after it and the record is out of reach.
    struct Case { std::string bytes; int code; } cases[] = {
        {bytes + "x", CZipperException::cdirNotFound},
        {sample_noise(70000), CZipperException::cdirNotFound},
        {std::string(), CZipperException::cdirNotFound},
        {"PK\x05\x06", CZipperException::badZipFile},
    };
    // One extra byte, 70000 bytes of noise and an empty file all leave no signature within reach.
    // A bare 4-byte signature is found, but the record after it is missing, so it is reported as
    // damaged.
    for (const Case& c : cases) {
        fs::path p = *dir / "nosig.zip";
        zev_test_write_file(p, c.bytes);
        CZipperArchive archive;
        try {
            archive.Open(p.c_str(), CZipperArchive::zipOpenReadOnly);
            ADD_FAILURE() << c.bytes.size();
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), c.code) << c.bytes.size();
        }
        // Every failed Open leaves the archive closed.
        EXPECT_TRUE(archive.IsClosed());
    }
}

namespace {

// Counts down from the given number of calls and asks to stop on the last one. With calls = 1, the
// first Callback decrements m_left to 0 and returns false.
class StopAfter : public CZipperActionCallback {
public:
    explicit StopAfter(int calls) : m_left(calls) {}
    // Records the total announced before extraction, which the test compares with the member's
    // size.
    void SetTotal(DWORD total) override { this->total = total; }
    bool Callback(DWORD progress) override
    {
        done += progress;
        return --m_left > 0;
    }
    DWORD total = 0, done = 0;

private:
    int m_left;
};

}  // namespace

// Both cases run on one open archive, so the archive has to stay usable after an aborted
// extraction.
TEST_F(PeerArchives, ProgressCallbackCanStopAnExtraction)
{
    CZipperArchive archive;
    archive.Open(paths["deflated.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
    // Stopped with more to come, and stopped when nothing was left: the two abort codes.
    struct Case { const char* member; int code; } cases[] = {{"big.txt", 105}, {"hello.txt", 106}};
    for (const Case& c : cases) {
        StopAfter stop(1);
        // stop lives only inside the loop, so the callback is cleared again at the end of each
        // pass before it goes out of scope.
        archive.SetCallback(&stop, CZipperArchive::cbExtract);
        CZipperMemFile mem;
        try {
            archive.ExtractFile(WORD(archive.FindFile(c.member, 2)), mem);
            ADD_FAILURE() << c.member;
        } catch (CException* e) {
            EXPECT_EQ(code_of(e), c.code) << c.member;
        }
        EXPECT_EQ(stop.total, source_files().at(c.member).size());
        // For example, big.txt (300000 bytes) reports 65536 bytes and then stops with more to
        // come, giving 105. hello.txt (13 bytes) reports all 13 bytes and then stops with nothing
        // left, giving 106.
        EXPECT_EQ(stop.done, std::min<size_t>(65536, stop.total));
        archive.SetCallback(nullptr, CZipperArchive::cbExtract);
    }
    // Without it, the next extraction runs to its end.
    EXPECT_EQ(extract(archive, archive.FindFile("big.txt", 2)), source_files().at("big.txt"));
}

TEST_F(PeerArchives, ExtractingToAPathSetsItsTime)
{
    CZipperArchive archive;
    archive.Open(paths["deflated.zip"].c_str(), CZipperArchive::zipOpenReadOnly);
    int index = archive.FindFile("hello.txt", 2);
    fs::path out = *dir / "hello_out.txt";
    // The file already exists, so EndExtract has to set the time of an existing file.
    zev_test_write_file(out, "hello, world\n");
    ASSERT_TRUE(archive.BeginExtract(WORD(index)));
    char buffer[64];
    // hello.txt is 13 bytes, so one read into the 64-byte buffer returns it all.
    EXPECT_EQ(archive.ReadExtracted(buffer, sizeof buffer), 13u);
    EXPECT_EQ(archive.EndExtract(out.c_str()), 1);
    time_t stored = archive.GetHeader(WORD(index))->ModificationTime();
    auto written = fs::last_write_time(out);
    // The file clock's epoch may differ from the system clock's. Subtracting the file clock's now
    // and adding the system clock's now converts the write time to seconds since the system epoch.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        written.time_since_epoch() - std::filesystem::file_time_type::clock::now().time_since_epoch() +
        std::chrono::system_clock::now().time_since_epoch()).count();
    // Two seconds of leeway matches the two-second resolution of the archive's DOS time.
    EXPECT_NEAR(double(seconds), double(stored), 2.0);
    EXPECT_EQ(archive.EndExtract(), 0);  // nothing open any more
}
