/*
 * Checks how result records are decoded from bytes and how `ResultFile` reads them one after
 * another from disk. The decoding tests encode a record, change single length bytes and decode it
 * again. The file tests write records to a temporary directory, then alternate `AtEnd` and
 * `ReadNext` as the result table does, some of them appending to the file in between. The last
 * ones cover what `Open` accepts: a null pointer means the file cannot be opened, while a failing
 * read throws `ReadError`.
 */
#include "data/ResultFile.h"

#include "testkit/Fixture.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;
using testkit::TreeWriter;

namespace {

// The `extra` filler bytes play the part of a last record that is not complete; the largest number
// used here, 119, is still short of a whole one.
std::vector<std::byte> Bytes(const std::vector<TResultRec>& records, std::size_t extra = 0) {
    auto bytes = TreeWriter::Concat(records);
    bytes.resize(bytes.size() + extra, std::byte{0x41});
    return bytes;
}

// Reads as the result table does; returns the records read and the error text, if any.
std::pair<std::vector<TResultRec>, std::string> ReadAll(const fs::path& path) {
    // The ASSERT macros return without a value and so cannot be used in this function. A null file
    // is reported here, and the loop's own check then skips the reading.
    auto file = ResultFile::Open(path);
    EXPECT_NE(file, nullptr);
    std::vector<TResultRec> records;
    try {
        while (file && !file->AtEnd()) {
            records.push_back(file->ReadNext());
        }
    } catch (const ReadError& error) {
        // The records read before the error are handed back with it, so a test can see that a
        // broken end costs none of the whole records ahead of it.
        return {records, error.what()};
    }
    return {records, {}};
}

} // namespace

TEST(DecodeResultRec, ReadsEveryFieldAtItsOffsetLittleEndian) {
    const TResultRec rec{37000.75, Cp("Ёлкин"), Cp("Пётр"), Cp("Семёнович"), -5, 123456, 200};
    const auto bytes = testkit::EncodeResultRec(rec);
    // The first length byte follows the eight bytes of the double. It is 5 for a surname of five
    // Cyrillic letters, because `Cp` gives one byte per letter where UTF-8 would give two.
    EXPECT_EQ(bytes[8], std::byte{5});
    // The offset is 8 for the double, then 31, 31 and 38 for the three names, each with its length
    // byte: 108.
    EXPECT_EQ(bytes[108], std::byte{0xFB}); // -5, least significant byte first
    EXPECT_EQ(DecodeResultRec(bytes), rec);
}

TEST(DecodeResultRec, LengthBytesBeyondTheSlotAreCutToIt) {
    using namespace result_layout;
    // The names fill their slots of 30, 30 and 37 characters completely. Lengths 31 and 38 are
    // thus one too many and 255 is the most a byte can hold; without the cut, decoding would run
    // into the field that follows.
    const TResultRec full{0, std::string(30, 'S'), std::string(30, 'F'), std::string(37, 'P'), 1, 2, 3};
    auto bytes = testkit::EncodeResultRec(full);
    testkit::SetLengthByte(bytes, kSurname, 255);
    testkit::SetLengthByte(bytes, kFirstName, 31);
    testkit::SetLengthByte(bytes, kPatronymic, 38);
    EXPECT_EQ(DecodeResultRec(bytes), full);
}

TEST(DecodeResultRec, BytesAfterTheCountedCharactersAreNotRead) {
    auto bytes = testkit::EncodeResultRec(Person("Иванов"));
    // Only the length byte changes, and the rest of the surname stays in the slot. A decoder that
    // went by the slot's contents instead of the count would still return all six letters.
    testkit::SetLengthByte(bytes, result_layout::kSurname, 3);
    testkit::SetLengthByte(bytes, result_layout::kFirstName, 0);
    const TResultRec rec = DecodeResultRec(bytes);
    EXPECT_EQ(rec.Surname, Cp("Ива"));
    EXPECT_EQ(rec.FirstName, "");
}

TEST(ResultFile, ReadsWholeRecordsAndFailsOnATrailingPart) {
    struct Case {
        std::size_t records;
        std::size_t extra;
        const char* error;
    };
    // A trailing part is an error whether it is one byte or 119, and also when no whole record
    // comes before it. An empty file is no error: it simply holds no records.
    const Case cases[] = {{0, 0, ""},
                          {2, 0, ""},
                          {2, 10, "Read beyond end of file"},
                          {0, 119, "Read beyond end of file"},
                          {1000, 0, ""},
                          {2500, 1, "Read beyond end of file"}};
    testkit::TempDir tmp;
    for (const auto& c : cases) {
        std::vector<TResultRec> records;
        for (std::size_t i = 0; i < c.records; ++i) {
            // Two of the values depend on `i`, so a record that is skipped, repeated or out of
            // order makes the comparison fail.
            records.push_back(
                Person("Иванов", "Иван", "Иванович", 45000.0 + static_cast<double>(i), static_cast<std::int32_t>(i)));
        }
        const fs::path file = tmp.Path() / "t.res";
        TreeWriter::WriteBytes(file, Bytes(records, c.extra));
        const auto [read, error] = ReadAll(file);
        EXPECT_EQ(read, records) << c.records << "+" << c.extra;
        EXPECT_EQ(error, c.error) << c.records << "+" << c.extra;
    }
}

TEST(ResultFile, RecordsAppendedWhileReadingAreRead) {
    testkit::TempDir tmp;
    const fs::path path = tmp.Path() / "t.res";
    TreeWriter::WriteBytes(path, Bytes({Person("Первый")}));
    auto file = ResultFile::Open(path);
    ASSERT_NE(file, nullptr);
    ASSERT_FALSE(file->AtEnd());
    EXPECT_EQ(file->ReadNext().Surname, Cp("Первый"));
    // This answer holds only for the moment: after the append below, the same object has to look
    // at the file again and find more.
    EXPECT_TRUE(file->AtEnd());
    {
        // The stream lives in its own block, so that it is closed and its bytes have reached the
        // file before the reader asks again.
        std::ofstream append(path, std::ios::binary | std::ios::app);
        const auto more = Bytes({Person("Второй")});
        append.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
    }
    ASSERT_FALSE(file->AtEnd());
    EXPECT_EQ(file->ReadNext().Surname, Cp("Второй"));
    EXPECT_TRUE(file->AtEnd());
}

// The writer's second half of a record lands after the reader took the first: the record is read whole once
// it is complete, its two halves joined in the buffer.
TEST(ResultFile, ARecordHalfOnDiskWhenReadingStartsComesBackWholeOnceAppended) {
    testkit::TempDir tmp;
    const fs::path path = tmp.Path() / "t.res";
    const auto both =
        Bytes({Person("Первый", "Пётр", "", 45000.25, 1, 1, 3), Person("Второй", "Иван", "", 45000.75, 2, 2, 5)});
    // One and a half records: the first can be read at once, the second is cut in the middle.
    const std::size_t half = result_layout::kRecordSize + result_layout::kRecordSize / 2;
    TreeWriter::WriteBytes(path,
                           std::vector<std::byte>(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(half)));
    auto file = ResultFile::Open(path);
    ASSERT_NE(file, nullptr);
    ASSERT_FALSE(file->AtEnd());
    EXPECT_EQ(file->ReadNext().Surname, Cp("Первый"));
    // Half a record is not the end of the file. Calling `ReadNext` at this point would throw, as
    // for any trailing part, so the append has to come first.
    ASSERT_FALSE(file->AtEnd());
    {
        std::ofstream append(path, std::ios::binary | std::ios::app);
        append.write(reinterpret_cast<const char*>(both.data() + half),
                     static_cast<std::streamsize>(both.size() - half));
    }
    EXPECT_EQ(file->ReadNext(), Person("Второй", "Иван", "", 45000.75, 2, 2, 5));
    EXPECT_TRUE(file->AtEnd());
}

// /proc/self/mem is a regular file whose first bytes no read can give: the system's own words for that.
TEST(ResultFile, AFailedReadThrowsTheSystemsText) {
    auto file = ResultFile::Open("/proc/self/mem");
    ASSERT_NE(file, nullptr);
    try {
        // `Open` succeeds on this file; the first read is made by `AtEnd`, so that is where the
        // error must appear.
        file->AtEnd();
        FAIL() << "the read succeeded";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.what(), std::system_category().message(EIO));
    }
}

TEST(ResultFile, OpensReadOnlyFilesAndLeavesOthersFreeToWrite) {
    testkit::TempDir tmp;
    const fs::path path = tmp.Path() / "t.res";
    TreeWriter::WriteBytes(path, Bytes({Person("Иванов")}));
    // With read permission alone, an attempt to open the file for writing as well would fail for
    // an ordinary user.
    fs::permissions(path, fs::perms::owner_read);
    auto file = ResultFile::Open(path);
    ASSERT_NE(file, nullptr);
    // Write permission comes back only for the second stream; the reader keeps the file open
    // throughout.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream other(path, std::ios::binary | std::ios::app);
    EXPECT_TRUE(other.good()) << "the reader must hold no lock";
}

TEST(ResultFile, AnythingButARegularFileCannotBeOpened) {
    testkit::TempDir tmp;
    fs::create_directories(tmp.Path() / "dir.res");
    ASSERT_EQ(::mkfifo((tmp.Path() / "fifo.res").c_str(), 0600), 0);
    fs::create_symlink(tmp.Path() / "dir.res", tmp.Path() / "link.res");
    // The link leads to a directory and is refused for what it points to. The two devices open and
    // read without error, and /dev/zero never comes to an end, so the kind of file has to be
    // checked before reading.
    for (const fs::path& path : {tmp.Path() / "missing.res", tmp.Path() / "dir.res", tmp.Path() / "fifo.res",
                                 tmp.Path() / "link.res", fs::path("/dev/null"), fs::path("/dev/zero")}) {
        EXPECT_EQ(ResultFile::Open(path), nullptr) << path; // a FIFO without a writer would block here
    }
}

TEST(ResultFile, UnreadableFileCannotBeOpened) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root opens every file";
    }
    testkit::TempDir tmp;
    const fs::path path = tmp.Path() / "t.res";
    TreeWriter::WriteBytes(path, Bytes({Person("Иванов")}));
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(ResultFile::Open(path), nullptr);
}
