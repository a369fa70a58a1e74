#pragma once

#include "pupils/ArchiveState.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

// A subject as the index keeps it: one value of bytes, its people by their numbers in the index, closed by a
// checksum of the rest, so that a value damaged on disk is refused rather than believed.
QByteArray EncodeSubject(const ArchiveSubject& subject, const std::vector<std::int64_t>& indexIdOfPerson);
// Nothing for bytes that do not decode whole, whose checksum fails, or that name a person the index lacks
// (personOfIndexId holds -1 for a number no person has).
std::optional<ArchiveSubject> DecodeSubject(const QByteArray& bytes, const std::vector<int>& personOfIndexId);

// The checksum a person's row carries over its number and names.
std::int64_t PersonChecksum(std::int64_t id, const PupilName& name);
