#include "grid/ugcell.h"

void CUGCell::SetText(LPCSTR text) {
  m_text = text != nullptr ? text : "";
  m_props |= kText;
}

void CUGCell::SetParam(std::intptr_t param) {
  m_param = param;
  m_props |= kParam;
}

void CUGCell::SetReadOnly(BOOL readOnly) {
  m_readOnly = readOnly ? TRUE : FALSE;
  m_props |= kReadOnly;
}

void CUGCell::SetCellType(int type) {
  m_cellType = type;
  m_props |= kCellType;
}

void CUGCell::SetCellTypeStyle(DWORD style) {
  m_cellTypeStyle = style;
  m_props |= kCellTypeStyle;
}

void CUGCell::SetAlignment(WORD alignment) {
  m_alignment = alignment;
  m_props |= kAlignment;
}

void CUGCell::SetBackColor(COLORREF color) {
  m_backColor = color;
  m_props |= kBackColor;
}

void CUGCell::SetTextColor(COLORREF color) {
  m_textColor = color;
  m_props |= kTextColor;
}

void CUGCell::SetInputMask(LPCSTR mask) {
  m_mask = mask != nullptr ? mask : "";
  m_props |= kInputMask;
}

void CUGCell::Overlay(const CUGCell& other) {
  const unsigned p = other.m_props;
  if (p & kText) m_text = other.m_text;
  if (p & kParam) m_param = other.m_param;
  if (p & kReadOnly) m_readOnly = other.m_readOnly;
  if (p & kCellType) m_cellType = other.m_cellType;
  if (p & kCellTypeStyle) m_cellTypeStyle = other.m_cellTypeStyle;
  if (p & kAlignment) m_alignment = other.m_alignment;
  if (p & kBackColor) m_backColor = other.m_backColor;
  if (p & kTextColor) m_textColor = other.m_textColor;
  if (p & kInputMask) m_mask = other.m_mask;
  m_props |= p;
}
