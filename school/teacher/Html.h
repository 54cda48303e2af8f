// Building blocks of the teacher's page: HTML and CSV escaping, the page frame, the stylesheet and
// the minutes chart, all as plain text so that every stored text passes through one escape.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "school/store/Store.h"

namespace school::teacher {

// Text safe inside an element or a quoted attribute: & < > " ' become entities.
std::string Escape(std::string_view text);

// One CSV field: quoted when it holds a comma, a quote or a line break; a field a spreadsheet
// would read as a formula (= + - @, or a tab or carriage return first) gets a leading apostrophe.
std::string CsvCell(std::string_view text);

// The whole document around `body` (already HTML); `title` is plain text.
std::string Page(std::string_view title, std::string_view body);

// The stylesheet every page links to: large type and high contrast for a tablet or a projector.
const std::string& StyleSheet();

// Minutes per day from `fromDay` for `days` days as an inline SVG bar chart; days without
// minutes are drawn as empty bars. Labels and the accessible summary are Korean.
std::string MinutesChart(const std::vector<DayMinutes>& minutes, const std::string& fromDay, int32_t days);

// The local day `days` after `day` (YYYY-MM-DD), across months and years.
std::string AddDays(const std::string& day, int32_t days);

}  // namespace school::teacher
