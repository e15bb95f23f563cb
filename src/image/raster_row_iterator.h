// CRasterRowIterator: walks the pixel rows of an image for the codecs, top row first.
#pragma once

#include <cstring>

#include "image/raster_image.h"

class CRasterRowIterator {
public:
    explicit CRasterRowIterator(CRasterImage* image)
        : m_image(image), m_x(0), m_y(0), m_row(image ? image->GetBits(0) : nullptr)
    {
    }
    // The top row of the picture: the last row in memory.
    void Upset()
    {
        m_x = 0;
        m_y = long(m_image->GetHeight()) - 1;
        m_row = m_y >= 0 ? m_image->GetBits(DWORD(m_y)) : nullptr;
    }
    // Copies min(count, row width) bytes into or out of the current row.
    void SetRow(const BYTE* buf, size_t count)
    {
        if (!m_row || !buf) return;
        memcpy(m_row, buf, count < m_image->GetEffWidth() ? count : m_image->GetEffWidth());
    }
    void GetRow(BYTE* buf, size_t count) const
    {
        if (!m_row || !buf) return;
        memcpy(buf, m_row, count < m_image->GetEffWidth() ? count : m_image->GetEffWidth());
    }
    BYTE* GetRowPointer() const { return m_row; }
    // Steps to the row below; false once it has passed the bottom row.
    bool PrevRow()
    {
        if (--m_y < 0) {
            m_row = nullptr;
            return false;
        }
        m_row -= m_image->GetEffWidth();
        return true;
    }
    // Moves to row y when 0 <= y < height.
    void SetY(long y)
    {
        if (y < 0 || y >= long(m_image->GetHeight())) return;
        m_y = y;
        m_row = m_image->GetBits(DWORD(y));
    }
    long GetY() const { return m_y; }

private:
    CRasterImage* m_image;
    long m_x;
    long m_y;
    BYTE* m_row;
};
