// The specialisation cache of an architecture: CSArchSignature, the key of an instance, and
// CSArchTree, the red-black tree of the specialised copies ordered by the key's hash.
#pragma once

#include <cstdint>

#include "Common/CSRBTreeBase.h"

class CSArchitecture;
class CSBlockConf;
class CSElabInfo;

// The key of an instance: a record whose frame holds its generic values and the values of
// its unconstrained ports, the block configuration applied to it, and the hash of both.
class CSArchSignature {
public:
    CSArchSignature(CSElabInfo *record, CSBlockConf *conf) : m_pElabInfo(record), m_pConf(conf) {}

    CSElabInfo *GetElabInfo() const { return m_pElabInfo; }
    CSBlockConf *GetBlockConf() const { return m_pConf; }
    int32_t GetHash() const { return m_nHash; }
    void SetHash(int32_t hash) { m_nHash = hash; }
    // Adds the bytes of a value, in memory order, to the hash; the result stays in
    // 0..0x7FFFFFFF.
    void AddToHash(const void *value, unsigned int bytes);
    // Mixes a content hash into the hash.
    void MixHash(unsigned int contentHash);

private:
    CSElabInfo *m_pElabInfo; // owned by the signature until it becomes an instance's
    CSBlockConf *m_pConf;    // not owned; null without block configuration
    int32_t m_nHash = -1;    // -1 until computed
};

// One specialised copy in the tree.
class CSArchTreeNode : public CSRBNodeBase {
public:
    CSArchTreeNode(uint32_t insertion, int32_t hash, CSArchitecture *copy)
        : m_nInsertion(insertion), m_nHash(hash), m_pCopy(copy)
    {
    }

    uint32_t GetInsertion() const { return m_nInsertion; }
    int32_t GetHash() const { return m_nHash; }
    CSArchitecture *GetCopy() const { return m_pCopy; }

private:
    uint32_t m_nInsertion; // the tree's insertion counter when the node was made, 31 bits
    int32_t m_nHash;
    CSArchitecture *m_pCopy; // owned by the tree
};

// The copies of one architecture keyed by (hash, insertion number): copies of equal hash
// follow each other in the order they were made. Deleting the tree deletes the copies.
class CSArchTree : public CSRBTreeBase {
public:
    CSArchTree() = default;
    ~CSArchTree();

    // A new node for the copy; the insertion number is taken from the counter.
    CSArchTreeNode *Insert(int32_t hash, CSArchitecture *copy);
    // The first node whose key is not below (hash, 0); null when there is none.
    CSArchTreeNode *LowerBound(int32_t hash) const;
    // In key order; null after the last.
    static CSArchTreeNode *First(const CSArchTree *tree);
    static CSArchTreeNode *Next(CSArchTreeNode *node);

private:
    // Keys order by hash, then by insertion number, as signed differences.
    static int Compare(int32_t hash, uint32_t insertion, const CSArchTreeNode *node);

    uint32_t m_nCounter = 0;
};
