// Board-sized arrays whose every index is checked: a bad board index is a bug that stops in
// debug builds and tests, and throws (never undefined behaviour) in release builds.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Assert.h"

namespace KeloPuzzle {

namespace detail {
[[noreturn]] inline void BadBoardIndex(const char* what, int a, int b) {
    std::string msg =
        std::string("board index out of range: ") + what + " [" + std::to_string(a) + "," + std::to_string(b) + "]";
    TILEWISE_ASSERT(false, "board index out of range");
    throw std::out_of_range(msg);
}
} // namespace detail

namespace detail {
/// Holds one element, so that a board of bools is a plain array of bools (no std::vector<bool>
/// proxies) whose elements can be handed out by reference.
template <class T> struct BoardSlot { T Value{}; };
} // namespace detail

/// One element per column (or per row).
template <class T> class BoardArray {
public:
    BoardArray() = default;
    explicit BoardArray(int count, const T& value = T())
        : m_Data(size_t(count < 0 ? 0 : count), detail::BoardSlot<T>{value}) {}

    int Length() const { return int(m_Data.size()); }
    bool InRange(int i) const { return i >= 0 && i < Length(); }
    T& operator[](int i) {
        if (!InRange(i)) {
            detail::BadBoardIndex("array", i, Length());
        }
        return m_Data[size_t(i)].Value;
    }
    const T& operator[](int i) const {
        if (!InRange(i)) {
            detail::BadBoardIndex("array", i, Length());
        }
        return m_Data[size_t(i)].Value;
    }

private:
    std::vector<detail::BoardSlot<T>> m_Data;
};

/// [row, column] array of the board's shape.
template <class T> class BoardArray2D {
public:
    BoardArray2D() = default;
    BoardArray2D(int rows, int cols, const T& value = T())
        : m_Rows(rows < 0 ? 0 : rows), m_Cols(cols < 0 ? 0 : cols),
          m_Data(size_t(m_Rows) * size_t(m_Cols), detail::BoardSlot<T>{value}) {}

    int Rows() const { return m_Rows; }
    int Cols() const { return m_Cols; }
    bool InRange(int row, int col) const { return row >= 0 && row < m_Rows && col >= 0 && col < m_Cols; }
    T& operator()(int row, int col) {
        if (!InRange(row, col)) {
            detail::BadBoardIndex("cell", row, col);
        }
        return m_Data[size_t(row) * size_t(m_Cols) + size_t(col)].Value;
    }
    const T& operator()(int row, int col) const {
        if (!InRange(row, col)) {
            detail::BadBoardIndex("cell", row, col);
        }
        return m_Data[size_t(row) * size_t(m_Cols) + size_t(col)].Value;
    }

private:
    int m_Rows = 0;
    int m_Cols = 0;
    std::vector<detail::BoardSlot<T>> m_Data;
};

} // namespace KeloPuzzle
