/*
 * Numbers people by their place in people_ and finds them again through chains of equal hashes.
 * latestWithHash_ leads to the newest person with a hash, and earlierWithHash_ links back to the
 * older ones. Find compares the names along the chain and adds the person when none fits.
 */
#include "pupils/PersonTable.h"

#include <functional>

PersonTable::PersonTable(std::vector<PupilName> people) : people_(std::move(people)) {
    for (int person = 0; person < static_cast<int>(people_.size()); ++person) {
        const PupilName& name = people_[static_cast<std::size_t>(person)];
        Add(person, Hash(name.surname, name.firstName, name.patronymic));
    }
}

std::size_t PersonTable::Hash(std::string_view surname, std::string_view firstName, std::string_view patronymic) {
    const std::hash<std::string_view> hash;
    return (hash(surname) * 0x9E3779B97F4A7C15ull + hash(firstName)) * 0x9E3779B97F4A7C15ull + hash(patronymic);
}

// Must run once per person in the order of their numbers, since the link is pushed at index
// `person`. If 4 and later 9 share a hash, the map ends at 9, with 9 linked to 4 and 4 to -1.
void PersonTable::Add(int person, std::size_t hash) {
    const auto [at, added] = latestWithHash_.try_emplace(hash, person);
    earlierWithHash_.push_back(added ? -1 : at->second);
    at->second = person;
}

int PersonTable::Find(std::string_view surname, std::string_view firstName, std::string_view patronymic) {
    const std::size_t hash = Hash(surname, firstName, patronymic);
    if (const auto at = latestWithHash_.find(hash); at != latestWithHash_.end()) {
        for (int person = at->second; person >= 0; person = earlierWithHash_[static_cast<std::size_t>(person)]) {
            const PupilName& name = people_[static_cast<std::size_t>(person)];
            if (name.surname == surname && name.firstName == firstName && name.patronymic == patronymic) {
                return person;
            }
        }
    }
    const int person = static_cast<int>(people_.size());
    people_.push_back({std::string(surname), std::string(firstName), std::string(patronymic)});
    Add(person, hash);
    return person;
}
