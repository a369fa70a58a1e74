#pragma once

#include "data/ResultRecord.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// Windows-1251 bytes of UTF-8 source text.
std::string Cp(std::string_view utf8);

// The 120 bytes of a record, field by field. Strings longer than their slot are cut to it; the length
// byte can be given separately to write a damaged record.
using RecordBytes = std::array<std::byte, result_layout::kRecordSize>;
RecordBytes EncodeResultRec(const TResultRec& rec);
void SetLengthByte(RecordBytes& bytes, std::size_t fieldOffset, unsigned char length);

// A person's result with UTF-8 names, for readable fixtures.
TResultRec Person(std::string_view surname, std::string_view firstName = "Иван",
                  std::string_view patronymic = "Петрович", double testTime = 45000.5, std::int32_t questions = 10,
                  std::int32_t correct = 7, std::uint8_t mark = 4);

// A temporary directory removed with everything beneath it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes a data tree under an application directory. Names are UTF-8, exactly as they lie on disk.
class TreeWriter {
public:
    explicit TreeWriter(std::filesystem::path appDir) : appDir_(std::move(appDir)) {}

    std::filesystem::path ResultsDir() const;
    std::filesystem::path ReferenceDir() const;

    std::filesystem::path Group(std::string_view group) const;
    std::filesystem::path Subject(std::string_view group, std::string_view subject) const;
    std::filesystem::path Results(std::string_view group, std::string_view subject, std::string_view date,
                                  const std::vector<TResultRec>& records) const;
    std::filesystem::path Reference(std::string_view fileName) const;

    // Any file with the given bytes; directories are made as needed.
    static void WriteBytes(const std::filesystem::path& file, const std::vector<std::byte>& bytes);
    static std::vector<std::byte> Concat(const std::vector<TResultRec>& records);

private:
    std::filesystem::path appDir_;
};

// A believable tree for trying the program: groups, subjects, dates, reference files.
void WriteSampleTree(const std::filesystem::path& appDir);

} // namespace testkit
