/*
 * Packs one subject of the archive into bytes and reads it back, refusing anything that does not
 * decode exactly. Writer and Reader are mirror halves: numbers in groups of seven bits, texts with
 * their length in front, and a checksum at the end. EncodeSubject and DecodeSubject must name the
 * same fields in the same order. People are stored by index id rather than by their position in
 * memory, so each direction takes a table to translate them.
 */
#include "pupils/IndexFormat.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// The first byte of each encoded subject. DecodeSubject refuses any other value, so a change to
// the layout needs a new one.
constexpr char kFormat = 1;

class Writer {
public:
    // Seven bits a byte, lowest first, the high bit meaning that more follow: 300 becomes AC 02.
    void Unsigned(std::uint64_t value) {
        while (value >= 0x80) {
            bytes_.append(static_cast<char>(value | 0x80));
            value >>= 7;
        }
        bytes_.append(static_cast<char>(value));
    }
    // Folds the sign into the lowest bit, so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    void Signed(std::int64_t value) {
        Unsigned((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
    }
    void Text(std::string_view text) {
        Unsigned(text.size());
        bytes_.append(text.data(), static_cast<qsizetype>(text.size()));
    }
    void Byte(char byte) { bytes_.append(byte); }
    // Appends the checksum of all bytes so far and moves the buffer out, so a Writer is closed
    // once and not written to afterwards.
    QByteArray Close() {
        const std::uint64_t sum = Checksum(bytes_);
        char raw[sizeof sum];
        std::memcpy(raw, &sum, sizeof sum);
        bytes_.append(raw, sizeof raw);
        return std::move(bytes_);
    }

    // std::hash promises no particular value across standard libraries. Bytes whose sum was
    // computed by a different one may simply fail the check and be refused.
    static std::uint64_t Checksum(QByteArrayView bytes) {
        return std::hash<std::string_view>()(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    }

private:
    QByteArray bytes_;
};

// Every read checks the bytes left: damaged bytes end the decoding, never a read past them.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Unsigned(std::uint64_t& value) {
        value = 0;
        // Ten bytes are enough for 64 bits; a tenth byte that still announces another is an error.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == end_) {
                return false;
            }
            const auto byte = static_cast<unsigned char>(*at_++);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return true;
            }
        }
        return false;
    }
    bool Signed(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(raw)) {
            return false;
        }
        // Undoes Writer::Signed: raw 3 gives 1 ^ -1, which is -2.
        value = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
        return true;
    }
    // The limit must fit an int, since the cast relies on it.
    bool Count(int& value, std::uint64_t limit) {
        std::uint64_t raw = 0;
        if (!Unsigned(raw) || raw > limit) {
            return false;
        }
        value = static_cast<int>(raw);
        return true;
    }
    bool Text(std::string& text) {
        std::uint64_t size = 0;
        // Compared with the bytes left before at_ moves, so a damaged length cannot carry it past
        // end_.
        if (!Unsigned(size) || size > static_cast<std::uint64_t>(end_ - at_)) {
            return false;
        }
        text.assign(at_, static_cast<std::size_t>(size));
        at_ += size;
        return true;
    }
    bool Byte(char& byte) {
        if (at_ == end_) {
            return false;
        }
        byte = *at_++;
        return true;
    }
    bool AtEnd() const { return at_ == end_; }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }

private:
    const char* at_;
    const char* end_;
};

enum Flags : unsigned char { kHasSignature = 1, kSettled = 2 };

} // namespace

QByteArray EncodeSubject(const ArchiveSubject& subject, const std::vector<std::int64_t>& indexIdOfPerson) {
    Writer out;
    out.Byte(kFormat);
    out.Text(subject.group);
    out.Text(subject.subject);
    out.Text(subject.dir);
    out.Unsigned(subject.tests.size());
    for (const ArchiveTest& test : subject.tests) {
        out.Text(test.date);
        out.Text(test.fileName);
        // The flag tells the decoder whether the five signature numbers follow; without a
        // signature nothing is written in their place.
        out.Byte(static_cast<char>((test.signature ? kHasSignature : 0) | (test.settled ? kSettled : 0)));
        if (test.signature) {
            out.Signed(test.signature->size);
            out.Signed(test.signature->modifiedNs);
            out.Signed(test.signature->changedNs);
            out.Unsigned(test.signature->inode);
            out.Unsigned(test.signature->device);
        }
        out.Byte(static_cast<char>(test.read));
        out.Text(test.failure);
        out.Unsigned(static_cast<std::uint64_t>(test.records));
        out.Unsigned(test.people.size());
        for (const PersonRecords& seen : test.people) {
            // seen.person is a position in indexIdOfPerson; at() throws if the table lacks it.
            out.Unsigned(static_cast<std::uint64_t>(indexIdOfPerson.at(static_cast<std::size_t>(seen.person))));
            out.Unsigned(static_cast<std::uint64_t>(seen.records));
        }
    }
    return out.Close();
}

std::optional<ArchiveSubject> DecodeSubject(const QByteArray& bytes, const std::vector<int>& personOfIndexId) {
    constexpr std::size_t kSum = sizeof(std::uint64_t);
    // The least that can be looked at is the format byte and the eight bytes of the sum.
    if (static_cast<std::size_t>(bytes.size()) < kSum + 1) {
        return std::nullopt;
    }
    const QByteArrayView body(bytes.data(), bytes.size() - static_cast<qsizetype>(kSum));
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body.size(), kSum);
    if (sum != Writer::Checksum(body)) {
        return std::nullopt;
    }
    Reader in(body);
    ArchiveSubject subject;
    char format = 0;
    std::uint64_t tests = 0;
    // Each test takes at least one byte, so a count above the bytes left is false. Refusing it
    // here avoids a huge resize; the count of people below is checked the same way.
    if (!in.Byte(format) || format != kFormat || !in.Text(subject.group) || !in.Text(subject.subject) ||
        !in.Text(subject.dir) || !in.Unsigned(tests) || tests > in.Left()) {
        return std::nullopt;
    }
    subject.tests.resize(static_cast<std::size_t>(tests));
    for (ArchiveTest& test : subject.tests) {
        char flags = 0;
        char read = 0;
        std::uint64_t people = 0;
        if (!in.Text(test.date) || !in.Text(test.fileName) || !in.Byte(flags)) {
            return std::nullopt;
        }
        if (flags & kHasSignature) {
            FileSignature& signature = test.signature.emplace();
            if (!in.Signed(signature.size) || !in.Signed(signature.modifiedNs) || !in.Signed(signature.changedNs) ||
                !in.Unsigned(signature.inode) || !in.Unsigned(signature.device)) {
                return std::nullopt;
            }
        }
        test.settled = (flags & kSettled) != 0;
        // NotOpened is the upper bound: a TestRead value placed after it would be refused until
        // this check is changed. The test for negatives matters where char is signed.
        if (!in.Byte(read) || read < 0 || read > static_cast<char>(TestRead::NotOpened) || !in.Text(test.failure) ||
            !in.Count(test.records, INT32_MAX) || !in.Unsigned(people) || people > in.Left()) {
            return std::nullopt;
        }
        test.read = static_cast<TestRead>(read);
        test.people.resize(static_cast<std::size_t>(people));
        for (PersonRecords& seen : test.people) {
            std::uint64_t id = 0;
            if (!in.Unsigned(id) || !in.Count(seen.records, INT32_MAX)) {
                return std::nullopt;
            }
            // A negative entry marks an id with no person. One such id rejects the whole subject.
            if (id >= personOfIndexId.size() || personOfIndexId[id] < 0) {
                return std::nullopt;
            }
            seen.person = personOfIndexId[id];
        }
    }
    // Bytes left over mean the layout was not the expected one, even though every field could be
    // read.
    if (!in.AtEnd()) {
        return std::nullopt;
    }
    return subject;
}

// Covers the id as well as the name, so a name found under another id does not match. The length
// before each text keeps "ab", "c" apart from "a", "bc".
std::int64_t PersonChecksum(std::int64_t id, const PupilName& name) {
    Writer out;
    out.Signed(id);
    out.Text(name.surname);
    out.Text(name.firstName);
    out.Text(name.patronymic);
    return static_cast<std::int64_t>(Writer::Checksum(out.Close()));
}
