/*
 * Builds one person's card in two parallel passes: the first picks the archive's tests that list
 * the person, the second reads those files again. What the files hold now is grouped by subject
 * name, summed and sorted, and failures become warnings. The lists made on the way point into the
 * archive, so it must stay unchanged during the call. Each parallel task writes to its own
 * element, so the passes need no lock.
 */
#include "pupils/PupilCard.h"

#include "data/ResultFile.h"
#include "gradebook/TestDates.h"
#include "pupils/ParallelFor.h"
#include "text/Cp1251.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// A test file to read for the card.
struct CardFile {
    const ArchiveSubject* subject;
    const ArchiveTest* test;
    std::vector<CardRecord> records;
    TestRead read = TestRead::Whole;
    // Set for TestRead::Partly; a file that did not open leaves it empty.
    std::string failure;
    bool gone = false; // removed since the archive was checked
};

// The three texts go in by one arg call, so a percent sign and digit inside a name are not taken
// for a place marker.
QString TestName(const ArchiveSubject& subject, const ArchiveTest& test) {
    return QStringLiteral("%1, %2, %3")
        .arg(DecodeCp1251(subject.group), DecodeCp1251(subject.subject), DecodeCp1251(test.date));
}

// In the gradebook's words.
QString Warning(const QString& test, TestRead read, const std::string& failure, int records) {
    if (read == TestRead::NotOpened) {
        return QStringLiteral("%1: ошибка открытия файла, результатов нет.").arg(test);
    }
    return QStringLiteral("%1: файл прочитан не до конца (%2), показаны записи до ошибки: %3.")
        .arg(test, QString::fromStdString(failure))
        .arg(records);
}

// Keeps the records whose three names equal the person's byte for byte. When the reading breaks
// off, those found before the error stay, so Partly may come with records or with none.
void ReadFile(const fs::path& resultsDir, const PupilName& name, CardFile& file) {
    const fs::path path = resultsDir / file.subject->dir / file.test->fileName;
    const auto opened = ResultFile::Open(path);
    if (!opened) {
        std::error_code error;
        // Tells a removed file, which adds nothing to the card, from one that is there but does
        // not open, which earns a warning. symlink_status does not follow a link, so a link with a
        // missing target is not taken as gone.
        file.gone = fs::symlink_status(path, error).type() == fs::file_type::not_found;
        file.read = TestRead::NotOpened;
        return;
    }
    const std::optional<QDate> day = TestDate(file.test->date);
    try {
        while (!opened->AtEnd()) {
            const ResultFields record = DecodeResultFields(opened->ReadNextBytes());
            if (record.Surname == name.surname && record.FirstName == name.firstName &&
                record.Patronymic == name.patronymic) {
                file.records.push_back({file.subject->group, file.test->date, day, record.TestTime, record.Questions,
                                        record.Correct, record.Mark});
            }
        }
    } catch (const ReadError& error) {
        file.read = TestRead::Partly;
        file.failure = error.what();
    }
}

} // namespace

int PupilCard::Records() const {
    return std::accumulate(subjects.begin(), subjects.end(), 0,
                           [](int sum, const CardSubject& s) { return sum + static_cast<int>(s.records.size()); });
}

std::int64_t PupilCard::MarkSum() const {
    return std::accumulate(subjects.begin(), subjects.end(), std::int64_t{0},
                           [](std::int64_t sum, const CardSubject& s) { return sum + s.markSum; });
}

PupilCard ReadPupilCard(const fs::path& resultsDir, const ArchiveState& archive, const PupilName& name, int threads) {
    PupilCard card;
    card.name = name;
    const auto at = std::find(archive.people.begin(), archive.people.end(), name);
    if (at == archive.people.end()) {
        // A person the archive does not know gets a card with the name alone.
        return card;
    }
    const int person = static_cast<int>(at - archive.people.begin());
    // The person's tests, looked for in parallel: the archive's lists of people are most of what is gone through.
    std::vector<std::vector<const ArchiveTest*>> hers(archive.subjects.size());
    ParallelFor(static_cast<int>(archive.subjects.size()), threads, [&](int index, int) {
        for (const ArchiveTest& test : archive.subjects[static_cast<std::size_t>(index)].tests) {
            if (std::any_of(test.people.begin(), test.people.end(),
                            [person](const PersonRecords& seen) { return seen.person == person; })) {
                // The slot belongs to this subject's task, and the tests keep the archive's order
                // whatever the threads' timing.
                hers[static_cast<std::size_t>(index)].push_back(&test);
            }
        }
    });
    std::vector<CardFile> files;
    for (std::size_t index = 0; index < hers.size(); ++index) {
        for (const ArchiveTest* test : hers[index]) {
            files.push_back({&archive.subjects[index], test, {}, TestRead::Whole, {}, false});
        }
    }
    std::vector<const ArchiveSubject*> taken; // subjects with a test of the person
    ParallelFor(static_cast<int>(files.size()), threads,
                [&](int index, int) { ReadFile(resultsDir, name, files[static_cast<std::size_t>(index)]); });

    // Her subjects: those where a file of hers holds her now, or could not be read now.
    std::map<std::string, CardSubject> bySubject;
    for (CardFile& file : files) {
        if (file.gone || (file.records.empty() && file.read == TestRead::Whole)) {
            continue;
        }
        // The files run subject by subject, so a look at the last one taken is enough to avoid
        // duplicates. A file that failed before any record of the person still brings its subject
        // in, so that the warning below is given.
        if (taken.empty() || taken.back() != file.subject) {
            taken.push_back(file.subject);
        }
        if (file.records.empty()) {
            continue;
        }
        // Keyed by the subject's name alone, so the same subject in two groups makes one
        // CardSubject. The map's order becomes the card's.
        CardSubject& subject = bySubject[file.subject->subject];
        subject.subject = file.subject->subject;
        for (CardRecord& record : file.records) {
            subject.markSum += record.mark;
            subject.records.push_back(std::move(record));
        }
    }
    for (auto& [key, subject] : bySubject) {
        // Dates first, in date order, then other names; one date's tests by group, each file's in file order.
        std::stable_sort(subject.records.begin(), subject.records.end(), [](const CardRecord& a, const CardRecord& b) {
            // The negated flag leads the tuple because false sorts before true, which puts dates
            // first. For two tests of one day the group decides, as text: "10А" comes before "9А".
            // Records equal in all four parts keep the order they were gathered in.
            const bool aDated = a.day.has_value();
            const bool bDated = b.day.has_value();
            return std::tuple(!aDated, aDated ? *a.day : QDate(), aDated ? std::string() : a.date, a.group) <
                   std::tuple(!bDated, bDated ? *b.day : QDate(), bDated ? std::string() : b.date, b.group);
        });
        card.subjects.push_back(std::move(subject));
    }

    // What could not be read in the person's subjects: tests the archive could not read, and files of theirs
    // that failed now.
    std::unordered_map<const ArchiveTest*, const CardFile*> fileOf;
    for (const CardFile& file : files) {
        fileOf.emplace(file.test, &file);
    }
    for (const ArchiveSubject* subject : taken) {
        for (const ArchiveTest& test : subject->tests) {
            const auto mine = fileOf.find(&test);
            // For a file read just now, this reading counts and not the archive's: one that now
            // reads whole gives no warning, and one that is gone is passed over.
            if (mine != fileOf.end() && mine->second->read != TestRead::Whole && !mine->second->gone) {
                card.warnings << Warning(TestName(*subject, test), mine->second->read, mine->second->failure,
                                         static_cast<int>(mine->second->records.size()));
            } else if (mine == fileOf.end() && test.read != TestRead::Whole) {
                // The archive did not see the person in this test, but did not read it whole
                // either, so records of theirs may be missing. The count and failure shown are the
                // archive's.
                card.warnings << Warning(TestName(*subject, test), test.read, test.failure, test.records);
            }
        }
    }
    return card;
}

std::optional<PupilName> PupilNamed(const ArchiveState& archive, const std::string& fullName) {
    std::optional<PupilName> found;
    std::vector<bool> named(archive.people.size());
    for (const ArchiveSubject& subject : archive.subjects) {
        for (const ArchiveTest& test : subject.tests) {
            for (const PersonRecords& seen : test.people) {
                // Marks the people some test mentions; an entry without tests can then neither be
                // found nor make a name ambiguous.
                named[static_cast<std::size_t>(seen.person)] = true;
            }
        }
    }
    for (std::size_t person = 0; person < archive.people.size(); ++person) {
        const PupilName& name = archive.people[person];
        std::string joined = name.surname + ' ' + name.firstName;
        if (!name.patronymic.empty()) {
            joined += ' ' + name.patronymic;
        }
        if (named[person] && joined == fullName) {
            // Different people can join to the same text: surname "А Б" with first name "В", and
            // surname "А" with first name "Б" and patronymic "В", both read "А Б В". A second hit
            // therefore gives nothing rather than a guess.
            if (found) {
                return std::nullopt;
            }
            found = name;
        }
    }
    return found;
}
