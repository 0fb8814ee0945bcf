#pragma once
// One cell of the grid kit: text, kept value, read-only flag, cell type,
// alignment, colours and input mask. A cell records which properties were
// set, so that a stored cell overlays only those on its column default.

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Cell types.
constexpr int UGCT_NORMAL = 0;
constexpr int UGCT_CHECKBOX = 2;

// Check-box drawing styles.
constexpr DWORD UGCT_CHECKBOXUSEALIGN = 4;     // box placed by the alignment, no text beside it
constexpr DWORD UGCT_CHECKBOX3DRECESS = 0x200; // sunken box
constexpr DWORD UGCT_CHECKBOXCHECKMARK = 0x1000;  // tick-shaped mark

// Alignment bits.
constexpr WORD UG_ALIGNLEFT = 1;
constexpr WORD UG_ALIGNRIGHT = 2;
constexpr WORD UG_ALIGNCENTER = 4;
constexpr WORD UG_ALIGNTOP = 8;
constexpr WORD UG_ALIGNBOTTOM = 16;
constexpr WORD UG_ALIGNVCENTER = 32;

// The notification a check box sends when it changed state.
constexpr int UGCT_CHECKBOXSET = 53;

class CUGCell {
 public:
  // Which properties were set on this cell.
  enum Prop : unsigned {
    kText = 1u << 0,
    kParam = 1u << 1,
    kReadOnly = 1u << 2,
    kCellType = 1u << 3,
    kCellTypeStyle = 1u << 4,
    kAlignment = 1u << 5,
    kBackColor = 1u << 6,
    kTextColor = 1u << 7,
    kInputMask = 1u << 8,
  };

  void SetText(LPCSTR text);
  LPCSTR GetText() const { return m_text.c_str(); }
  const std::string& Text() const { return m_text; }

  void SetParam(std::intptr_t param);
  std::intptr_t GetParam() const { return m_param; }

  void SetReadOnly(BOOL readOnly);
  BOOL IsReadOnly() const { return m_readOnly; }

  void SetCellType(int type);
  int GetCellType() const { return m_cellType; }
  void SetCellTypeStyle(DWORD style);
  DWORD GetCellTypeStyle() const { return m_cellTypeStyle; }

  void SetAlignment(WORD alignment);
  WORD GetAlignment() const { return m_alignment; }

  void SetBackColor(COLORREF color);
  COLORREF GetBackColor() const { return m_backColor; }
  void SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return m_textColor; }

  void SetInputMask(LPCSTR mask);
  LPCSTR GetInputMask() const { return m_mask.c_str(); }

  unsigned SetProps() const { return m_props; }
  // Takes every property that other has set.
  void Overlay(const CUGCell& other);
  // Back to an empty cell with nothing set.
  void ClearAll() { *this = CUGCell(); }

 private:
  std::string m_text;
  std::intptr_t m_param = 0;
  BOOL m_readOnly = FALSE;
  int m_cellType = UGCT_NORMAL;
  DWORD m_cellTypeStyle = 0;
  WORD m_alignment = 0;
  COLORREF m_backColor = RGB(255, 255, 255);
  COLORREF m_textColor = RGB(0, 0, 0);
  std::string m_mask;
  unsigned m_props = 0;
};
