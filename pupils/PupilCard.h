#pragma once

#include "pupils/ArchiveState.h"

#include <QDate>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One record of the person: a row of the card.
struct CardRecord {
    std::string group;        // Windows-1251
    std::string date;         // the test's name, as the date list shows it
    std::optional<QDate> day; // the date the name reads as
    double testTime = 0;
    std::int32_t questions = 0;
    std::int32_t correct = 0;
    std::uint8_t mark = 0;

    bool operator==(const CardRecord&) const = default;
};

// The records of one subject (of any group: a pupil moves up a class), by date, then group.
struct CardSubject {
    std::string subject;
    std::vector<CardRecord> records;
    std::int64_t markSum = 0;

    bool operator==(const CardSubject&) const = default;
};

// Every test of one person in the archive, read from the files when the card is made, subjects in byte order.
struct PupilCard {
    PupilName name;
    std::vector<CardSubject> subjects;
    // Each test file of the person's subjects that could not be read whole, named as the gradebook names it,
    // with its group and subject before it.
    QStringList warnings;

    int Records() const;
    std::int64_t MarkSum() const;

    bool operator==(const PupilCard&) const = default;
};

// The card of the person from the files the archive names, each read again now: a file changed since shows as
// it is, one gone or no longer holding the person adds nothing. Only a file that gained the person since the
// archive was checked is missed.
PupilCard ReadPupilCard(const std::filesystem::path& resultsDir, const ArchiveState& archive, const PupilName& name,
                        int threads);

// The person of the archive whose surname, first name and patronymic, joined by single spaces (the patronymic
// left out when empty), read exactly as `fullName`; nothing when no one does or more than one.
std::optional<PupilName> PupilNamed(const ArchiveState& archive, const std::string& fullName);
