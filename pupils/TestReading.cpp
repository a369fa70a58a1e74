#include "pupils/TestReading.h"

#include "data/ResultFile.h"

#include <algorithm>

void ReadTest(const std::filesystem::path& subjectDir, ArchiveTest& test, PersonTable& people,
              const std::optional<FileSignature>& listed) {
    test.read = TestRead::NotOpened;
    test.failure.clear();
    test.records = 0;
    test.people.clear();
    test.signature.reset();
    test.settled = false;
    if (test.fileName.empty()) {
        return;
    }
    const std::filesystem::path path = subjectDir / test.fileName;
    // The signature was taken before the bytes are read: a write meanwhile leaves one that differs next time.
    // The clock is read after it, so that a file changed just before counts as changed too recently.
    const std::int64_t readAt = WallClockNs();
    test.signature = listed;
    const auto file = test.signature ? ResultFile::Open(path) : nullptr;
    if (!file) {
        test.signature.reset();
        return;
    }
    test.settled = !ChangedTooRecently(*test.signature, readAt);
    test.read = TestRead::Whole;
    try {
        while (!file->AtEnd()) {
            const ResultFields record = DecodeResultFields(file->ReadNextBytes());
            const int person = people.Find(record.Surname, record.FirstName, record.Patronymic);
            ++test.records;
            // A test holds a class, a few dozen people: a look along them beats a map.
            const auto at = std::find_if(test.people.begin(), test.people.end(),
                                         [person](const PersonRecords& seen) { return seen.person == person; });
            if (at == test.people.end()) {
                test.people.push_back({person, 1});
            } else {
                ++at->records;
            }
        }
    } catch (const ReadError& error) {
        test.read = TestRead::Partly;
        test.failure = error.what();
        // A file that ends in part of a record reads so again as long as its bytes stay; a read the system
        // refused (a server lost) says nothing of the bytes and is never trusted.
        const auto whole =
            static_cast<std::int64_t>(test.records) * static_cast<std::int64_t>(result_layout::kRecordSize);
        const bool endsInPart = whole < test.signature->size &&
                                test.signature->size - whole < static_cast<std::int64_t>(result_layout::kRecordSize);
        test.settled = test.settled && endsInPart;
    }
}
