// CSCharPtrToElabMap: the label map of an instance while SDF annotation runs, from the
// interned label of each component instance to its elaboration record.
#pragma once

#include <cstddef>
#include <unordered_map>

class CSElabInfo;

// Keys are interned labels and compare by pointer; a label's hash is CSStringHash's fold
// of its text.
struct CSElabMapCharPtrKey {
    size_t operator()(const char *label) const;
};

// When a label occurs twice, the later instance replaces the earlier one.
class CSCharPtrToElabMap
    : public std::unordered_map<const char *, CSElabInfo *, CSElabMapCharPtrKey> {
public:
    // buckets: the number of component instances plus one.
    explicit CSCharPtrToElabMap(size_t buckets)
        : std::unordered_map<const char *, CSElabInfo *, CSElabMapCharPtrKey>(buckets)
    {
    }
    // The record of the label, or null.
    CSElabInfo *Lookup(const char *label) const;
};
