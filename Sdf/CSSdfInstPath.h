// CSSdfInstPath: the instance path of an SDF CELL or of a port: the wildcard of
// (INSTANCE *), or the hierarchy components in order.
#pragma once

#include <string>
#include <vector>

// Components are interned names (CSStringHash), so two components are equal when they are
// the same pointer, which makes the comparison case-sensitive as SDF names are.
class CSSdfInstPath {
public:
    explicit CSSdfInstPath(int wildcard = 0) : m_wild(wildcard != 0) {}
    CSSdfInstPath(const CSSdfInstPath &) = default;
    CSSdfInstPath &operator=(const CSSdfInstPath &) = default;

    // Appends one interned component.
    void Add(const char *component) { m_components.push_back(component); }
    // Appends every component of other.
    void Append(const CSSdfInstPath &other);
    const char *GetAt(int index) const { return m_components.at(static_cast<size_t>(index)); }
    int GetSize() const { return static_cast<int>(m_components.size()); }
    // Neither the wildcard nor a component: (INSTANCE) with nothing inside.
    int IsEmpty() const { return !m_wild && m_components.empty(); }
    int IsWild() const { return m_wild; }

    int IsHashed() const { return m_hashed; }
    void SetHashed() { m_hashed = true; }
    void UnsetHashed() { m_hashed = false; }

    // The same wildcard flag and the same components in order; the hashed flag is ignored.
    int IsEqual(const CSSdfInstPath *other) const;
    void GetHashValues(unsigned int &start, unsigned int &step) const;
    void AddHashValue(unsigned int &start, unsigned int &step) const;
    CSSdfInstPath *PrepareForHash() { return this; }

    // The components joined by separator ("*" for the wildcard).
    void Print(std::string &text, char separator) const;

private:
    bool m_wild;
    bool m_hashed = false;
    std::vector<const char *> m_components; // interned; not owned
};
