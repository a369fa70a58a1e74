/*
 * Makes result files and directories for tests. Person turns readable UTF-8 names into
 * Windows-1251 fields, EncodeResultRec lays a record out as fixed-size bytes, Concat joins the
 * records and TreeWriter puts them on disk under group, subject and date. TempDir gives such a
 * tree a place of its own and clears it away at the end of its scope.
 */
#include "testkit/Fixture.h"

#include "text/Cp1251.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testkit {

std::string Cp(std::string_view utf8) {
    return EncodeCp1251(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

namespace {

// Writes the same bytes on a machine of either byte order. The copy needs no alignment, but the
// caller has to keep the offset plus the size of the value within the record.
template <class T> void PutLittleEndian(RecordBytes& bytes, std::size_t offset, T value) {
    auto raw = std::bit_cast<std::array<std::byte, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::big) {
        std::reverse(raw.begin(), raw.end());
    }
    std::memcpy(bytes.data() + offset, raw.data(), sizeof(T));
}

// The capacity leaves out the length byte, so a field takes capacity + 1 bytes. A text of 4 bytes
// writes the length 4 and those bytes; the rest of the field keeps what it held, with no
// terminator.
void PutShortString(RecordBytes& bytes, std::size_t offset, std::size_t capacity, const std::string& text) {
    const auto length = std::min(text.size(), capacity);
    bytes[offset] = static_cast<std::byte>(length);
    std::memcpy(bytes.data() + offset + 1, text.data(), length);
}

} // namespace

RecordBytes EncodeResultRec(const TResultRec& rec) {
    using namespace result_layout;
    RecordBytes bytes{};
    bytes.fill(std::byte{0xCC}); // fill bytes that a reader must never look at
    PutLittleEndian(bytes, kTestTime, rec.TestTime);
    PutShortString(bytes, kSurname, kSurnameChars, rec.Surname);
    PutShortString(bytes, kFirstName, kFirstNameChars, rec.FirstName);
    PutShortString(bytes, kPatronymic, kPatronymicChars, rec.Patronymic);
    PutLittleEndian(bytes, kQuestions, rec.Questions);
    PutLittleEndian(bytes, kCorrect, rec.Correct);
    bytes[kMark] = static_cast<std::byte>(rec.Mark);
    return bytes;
}

// Changes the length alone, so it can claim more characters than the field holds. Call it after
// EncodeResultRec, which sets this byte itself.
void SetLengthByte(RecordBytes& bytes, std::size_t fieldOffset, unsigned char length) {
    bytes[fieldOffset] = static_cast<std::byte>(length);
}

TResultRec Person(std::string_view surname, std::string_view firstName, std::string_view patronymic, double testTime,
                  std::int32_t questions, std::int32_t correct, std::uint8_t mark) {
    return TResultRec{testTime, Cp(surname), Cp(firstName), Cp(patronymic), questions, correct, mark};
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vedator-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string has to be writable and afterwards holds the
    // real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

// Uses the calls that report through an error code, since an exception must not leave a
// destructor; what cannot be removed stays behind silently.
TempDir::~TempDir() {
    std::error_code error;
    // Tests may leave read-only directories behind; make them writable before removing.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Links are passed over because changing permissions follows them, to a target that may
        // lie outside this directory. A directory gets its rights before the iterator steps into
        // it.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(path_, error);
}

fs::path TreeWriter::ResultsDir() const {
    return appDir_ / u8"Результаты";
}

fs::path TreeWriter::ReferenceDir() const {
    return appDir_ / u8"Справочник";
}

// Creates the directory as well as naming it, so a call by itself makes an empty group; an
// existing one is left as it is.
fs::path TreeWriter::Group(std::string_view group) const {
    const fs::path dir = ResultsDir() / fs::path(std::string(group));
    fs::create_directories(dir);
    return dir;
}

fs::path TreeWriter::Subject(std::string_view group, std::string_view subject) const {
    const fs::path dir = Group(group) / fs::path(std::string(subject));
    fs::create_directories(dir);
    return dir;
}

fs::path TreeWriter::Results(std::string_view group, std::string_view subject, std::string_view date,
                             const std::vector<TResultRec>& records) const {
    // The extension is appended as text: replace_extension would take the ".2026" of "14.09.2026"
    // for the old one.
    const fs::path file = Subject(group, subject) / (std::string(date) + ".res");
    WriteBytes(file, Concat(records));
    return file;
}

// The file is empty; only its name carries information.
fs::path TreeWriter::Reference(std::string_view fileName) const {
    const fs::path file = ReferenceDir() / fs::path(std::string(fileName));
    WriteBytes(file, {});
    return file;
}

void TreeWriter::WriteBytes(const fs::path& file, const std::vector<std::byte>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in an error state too, so it also ends up here.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// Records follow one another with no header or separator: three of 120 bytes give 360, and an
// empty list gives an empty file.
std::vector<std::byte> TreeWriter::Concat(const std::vector<TResultRec>& records) {
    std::vector<std::byte> bytes;
    bytes.reserve(records.size() * result_layout::kRecordSize);
    for (const auto& rec : records) {
        const auto one = EncodeResultRec(rec);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

} // namespace testkit
