// CSBlockPool: the programs' small blocks (see CSBlockPool.h).
#include "Zorak/CSBlockPool.h"

#include <sys/mman.h>

thread_local constinit char CSBlockPoolThreadMark = 0;

CSBlockPool::~CSBlockPool()
{
    if (m_base)
        munmap(m_base, m_reserveBytes);
}

bool CSBlockPool::Reserve()
{
    // Address space only: the system commits a page when it is first touched.
    void *range = mmap(nullptr, m_reserveBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        m_refused = true;
        return false;
    }
    // A kernel without large pages refuses the advice; the range then has small pages. Small
    // pages are asked for too, so that a kernel that gives large pages unasked does not.
    madvise(range, m_reserveBytes, m_pages == Pages::Large ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    m_base = static_cast<char *>(range);
    m_limit = m_base + m_reserveBytes;
    m_pieceClass = reinterpret_cast<unsigned char *>(m_base);
    const std::size_t pieceCount = m_reserveBytes / kPieceBytes;
    m_pieces = m_base + (pieceCount + kPieceBytes - 1) / kPieceBytes * kPieceBytes;
    m_top = m_pieces;
    m_owner = &CSBlockPoolThreadMark;
    return true;
}

bool CSBlockPool::TakePiece(unsigned blockClass)
{
    if (m_limit - m_top < static_cast<std::ptrdiff_t>(kPieceBytes))
        return false;
    m_pieceClass[(m_top - m_pieces) / kPieceBytes] = static_cast<unsigned char>(blockClass);
    m_carve[blockClass] = m_top;
    m_carveEnd[blockClass] = m_top + kPieceBytes;
    m_top += kPieceBytes;
    return true;
}

void *CSBlockPool::TakeNew(std::size_t bytes)
{
    if (bytes > kLargest || m_refused)
        return nullptr;
    if (!m_base && !Reserve())
        return nullptr;
    if (!OnOwnerThread())
        return nullptr;
    const unsigned blockClass = ClassOf(bytes);
    if (void *block = Carve(blockClass))
        return block;
    return TakePiece(blockClass) ? Carve(blockClass) : nullptr;
}
