// The tables' font: the font a table asks for, its use in the grid, and
// column widths fitted to it.

#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "grid/ugctrl.h"
#include "grid/ugctrl_impl.h"

namespace {

// The average width of the letters A-Z and a-z of Arial, per pixel of the
// character-cell height that MakeGridFont is given: the font the column
// widths were made for.
constexpr double kArialLetterPerHeight = (62138.0 / 52.0 / 2048.0) * (2048.0 / 2288.0);
// What a text needs besides its own width: the margins and the grid lines.
constexpr int kFitMargin = 2 * kTextMargin + 6;
constexpr int kMaxFitWidth = 1024;

}  // namespace

wxFont MakeGridFont(const char* face, int height, int weight) {
  // The height is that of the character cell; the em of an Arial-like face
  // is about 2048/2288 of it.
  const int em = std::max(1, static_cast<int>(std::lround(height * 2048.0 / 2288.0)));
  wxFontInfo info(wxSize(0, em));
  info.Family(wxFONTFAMILY_SWISS).FaceName(ToWx(face));
  wxFont font(info);
  font.SetNumericWeight(std::clamp(weight <= 0 ? 400 : weight, 1, 1000));
  return font;
}

void CUGCtrl::SetDefaultFont(const wxFont& font) {
  if (!font.IsOk()) return;
  m_font = font;
  if (wxGrid* grid = m_grid.get()) {
    grid->SetDefaultCellFont(font);
    grid->SetLabelFont(font);
    if (wxTextCtrl* ed = m_editor.get()) ed->SetFont(font);
    // Column headings as high as a row of that font needs.
    wxClientDC dc(grid);
    dc.SetFont(font);
    grid->SetColLabelSize(dc.GetCharHeight() + 10);
    m_letterWidth = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").GetWidth() / 52.0;
  }
}

int CUGCtrl::FitColumnWidth(int width, int designHeight, const std::vector<std::string>& texts) const {
  wxGrid* grid = m_grid.get();
  if (grid == nullptr || !m_font.IsOk()) return width;
  int fitted = width;
  const double design = designHeight * kArialLetterPerHeight;
  if (design > 0 && m_letterWidth > design) fitted = static_cast<int>(std::lround(width * m_letterWidth / design));
  wxClientDC dc(grid);
  dc.SetFont(m_font);
  for (const std::string& text : texts) {
    if (!text.empty()) fitted = std::max(fitted, dc.GetTextExtent(ToWx(text)).GetWidth() + kFitMargin);
  }
  return std::min(fitted, std::max(width, kMaxFitWidth));
}
