#pragma once

#include "pupils/ArchiveState.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// A subject as the index keeps it: one value of bytes, its people by their numbers in the index, closed by a
// checksum of the rest, so that a value damaged on disk is refused rather than believed.
QByteArray EncodeSubject(const ArchiveSubject& subject, const std::vector<std::int64_t>& indexIdOfPerson);
// Nothing for bytes that do not decode whole, whose checksum fails, or that name a person the index lacks.
std::optional<ArchiveSubject> DecodeSubject(const QByteArray& bytes,
                                            const std::unordered_map<std::int64_t, int>& personOfIndexId);

// The checksum a person's row carries over its number and names.
std::int64_t PersonChecksum(std::int64_t id, const PupilName& name);
