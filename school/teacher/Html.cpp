// HTML and CSV escaping, the page frame, the stylesheet and the minutes chart.
#include "school/teacher/Html.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace school::teacher {

// Builds the text the teacher's pages are made of: escaped HTML, CSV cells, the page frame, its
// stylesheet and an SVG bar chart. Escape replaces the five characters that matter in HTML text
// and quoted attributes, and Page and MinutesChart run their own text through it. MinutesChart
// walks its columns with AddDays and looks each day up by its string, so days have to be written
// as YYYY-MM-DD throughout. Apart from the stylesheet, which is built once and kept, each call
// works on its arguments alone.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands written by the replacements are not escaped
    // again. Bytes of multi-byte UTF-8 characters match no case and are copied as they are.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Makes one CSV field; separators and line ends are the caller's part. Text that needs neither
// step below is returned unchanged.
std::string CsvCell(std::string_view text) {
    std::string value(text);
    // Spreadsheets may run a cell starting with one of these characters as a formula, so an
    // apostrophe goes in front: =1+1 becomes '=1+1. This applies to negative numbers too, so -5
    // becomes '-5.
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos) {
        value.insert(value.begin(), '\'');
    }
    // Quotes are added when the value holds a comma, a quote or a line break, since these would
    // otherwise end the field or the row. Inner quotes are doubled: a"b becomes "a""b".
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// The title is escaped here, but the body goes in as it is because it is already markup. Whoever
// builds the body has to escape the names and other text in it.
std::string Page(std::string_view title, std::string_view body) {
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + Escape(title) + "</title>\n";
    page += "<link rel=\"stylesheet\" href=\"/teacher/style.css\">\n</head>\n<body>\n";
    page += body;
    page += "\n</body>\n</html>\n";
    return page;
}

// Returns a reference to a string built on the first call. The length of a stage's bar comes from
// a class on its cell, c0 to c9, so the markup needs no inline style: the widths are ninths, c4
// giving 44.4% and c9 the full track, while c0 has no rule of its own and keeps the width of 0.
// The name column is sticky, so it stays in view while a wide table scrolls sideways.
const std::string& StyleSheet() {
    // Dark text on white, at least 4.5:1 everywhere; the bars carry their count as text, so the
    // colour only helps and never alone tells the value.
    static const std::string sheet =
        R"css(:root { --ink: #111; --paper: #fff; --line: #555; --accent: #0b4f9c; --done: #1d6b2f; }
* { box-sizing: border-box; }
body { margin: 0; padding: 1rem 1.5rem 3rem; font-family: "NanumSquareRound", "Nanum Gothic", "Noto Sans KR",
  "Malgun Gothic", sans-serif; font-size: 20px; line-height: 1.5; color: var(--ink); background: var(--paper); }
h1 { font-size: 1.8rem; margin: 0.5rem 0 1rem; }
h2 { font-size: 1.4rem; margin: 2rem 0 0.75rem; }
a { color: var(--accent); }
a:focus, button:focus, input:focus { outline: 3px solid #e8a500; outline-offset: 2px; }
header.bar { display: flex; flex-wrap: wrap; gap: 1rem; align-items: center; justify-content: space-between;
  border-bottom: 3px solid var(--ink); padding-bottom: 0.5rem; margin-bottom: 1rem; }
header.bar form { margin: 0; }
button, .button { font: inherit; font-weight: bold; padding: 0.45rem 1.1rem; border: 2px solid var(--ink);
  border-radius: 0.4rem; background: #f2f2f2; color: var(--ink); cursor: pointer; text-decoration: none;
  display: inline-block; }
button.primary { background: var(--accent); border-color: var(--accent); color: #fff; }
button.danger { background: #9b1c1c; border-color: #9b1c1c; color: #fff; }
input { font: inherit; padding: 0.35rem 0.5rem; border: 2px solid var(--line); border-radius: 0.3rem; }
label { display: block; font-weight: bold; margin: 0.75rem 0 0.25rem; }
.signin { max-width: 26rem; margin: 3rem auto; }
.signin input { width: 100%; }
.signin button { margin-top: 1.25rem; width: 100%; }
.visually-hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
.error { color: #9b1c1c; font-weight: bold; }
.notice { border: 3px solid var(--done); padding: 0.75rem 1rem; border-radius: 0.4rem; }
.secret { font-family: "DejaVu Sans Mono", monospace; font-size: 2rem; letter-spacing: 0.1em; }
ul.classes { list-style: none; padding: 0; }
ul.classes li { margin: 0.5rem 0; font-size: 1.3rem; }
.scroll { display: inline-block; max-width: 100%; overflow-x: auto; border: 2px solid var(--ink); }
table { border-collapse: collapse; font-size: 1rem; }
th, td { border: 1px solid var(--line); padding: 0.3rem 0.45rem; text-align: center; white-space: nowrap; }
th { background: #e9e9e9; }
th.name, td.name { text-align: left; position: sticky; left: 0; background: var(--paper); }
th.name { background: #e9e9e9; }
th.own { background: #cfe0f5; }
tr.suspended td.name::after { content: " (중지)"; color: #9b1c1c; font-weight: bold; }
td.stage { min-width: 2.6rem; padding: 0.2rem; }
td.stage .count { display: block; font-weight: bold; }
td.stage .track { display: block; height: 0.45rem; background: #ddd; border: 1px solid #888; }
td.stage .fill { display: block; height: 100%; background: var(--done); width: 0; }
td.stage.c1 .fill { width: 11.1%; } td.stage.c2 .fill { width: 22.2%; } td.stage.c3 .fill { width: 33.3%; } td.stage.c4 .fill { width: 44.4%; }
td.stage.c5 .fill { width: 55.6%; } td.stage.c6 .fill { width: 66.7%; } td.stage.c7 .fill { width: 77.8%; } td.stage.c8 .fill { width: 88.9%; }
td.stage.c9 .fill { width: 100%; }
td.stage.c0 .count { color: #666; font-weight: normal; }
td.stage.c9 { background: #e3f1e6; }
.actions { display: flex; flex-wrap: wrap; gap: 1rem; align-items: flex-end; margin: 1rem 0; }
.actions form { margin: 0; }
.actions label { display: inline; margin: 0 0.3rem 0 0; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0.3rem 1rem; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
.columns { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1fr); gap: 2rem; align-items: start; }
@media (max-width: 1200px) { .columns { grid-template-columns: minmax(0, 1fr); } }
svg.chart { width: 100%; height: auto; border: 2px solid var(--ink); background: var(--paper); }
td.sub { min-width: 3.2rem; }
td.sub.done { background: #e3f1e6; font-weight: bold; }
@media (max-width: 800px) { body { font-size: 18px; padding: 0.75rem; } }
)css";
    return sheet;
}

// Moves a YYYY-MM-DD day by a number of days, backwards when negative. Text that does not hold
// three numbers in that form is returned unchanged.
std::string AddDays(const std::string& day, int32_t days) {
    int year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    if (std::sscanf(day.c_str(), "%d-%u-%u", &year, &month, &dayOfMonth) != 3) return day;
    // Counting in sys_days lets the calendar handle month ends and leap years: 2026-02-27 plus 3
    // gives 2026-03-02.
    const std::chrono::sys_days start{std::chrono::year{year} / std::chrono::month{month} /
                                      std::chrono::day{dayOfMonth}};
    const std::chrono::year_month_day moved{start + std::chrono::days{days}};
    char text[16];
    // The zero padding matters, because the result is compared as a string with the stored days
    // and cut at fixed positions for the labels.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                  static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
    return text;
}

// Draws one column per day, starting at fromDay, as a self-contained SVG. The input may leave days
// out, and its order does not matter; a day without an entry becomes a column of 0. If a day is
// given twice, the later entry wins.
std::string MinutesChart(const std::vector<DayMinutes>& minutes, const std::string& fromDay, int32_t days) {
    std::map<std::string, int32_t> byDay;
    for (const DayMinutes& day : minutes) byDay[day.Day] = day.Minutes;
    // The scale reaches at least 10 minutes, so a single minute does not fill the chart, and the
    // division below cannot be by zero when there is no play at all.
    int32_t most = 10;
    int32_t total = 0;
    for (const auto& [day, count] : byDay) {
        most = std::max(most, count);
        total += count;
    }
    constexpr int32_t Left = 48, Top = 24, Height = 200, BarStep = 28, BarWidth = 20;
    // With 14 days the drawing is 48 + 14 * 28 + 16 = 456 wide. The height is fixed at 272, and
    // the zero line lies at y = 224.
    const int32_t width = Left + days * BarStep + 16;
    const int32_t fullHeight = Top + Height + 48;
    std::string svg = "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(fullHeight) + "\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(fullHeight) + "\" aria-label=\"" +
                      Escape(fromDay + "부터 " + std::to_string(days) + "일 동안 날짜별 플레이 시간, 모두 " +
                             std::to_string(total) + "분") +
                      "\">";
    // The scale's top and the zero line, labelled in minutes.
    svg += "<line x1=\"" + std::to_string(Left) + "\" y1=\"" + std::to_string(Top + Height) + "\" x2=\"" +
           std::to_string(width - 8) + "\" y2=\"" + std::to_string(Top + Height) +
           "\" stroke=\"#111\" stroke-width=\"2\"/>";
    svg += "<text x=\"" + std::to_string(Left - 6) + "\" y=\"" + std::to_string(Top + 6) +
           "\" text-anchor=\"end\" font-size=\"14\" fill=\"#111\">" + std::to_string(most) + "분</text>";
    svg += "<text x=\"" + std::to_string(Left - 6) + "\" y=\"" + std::to_string(Top + Height) +
           "\" text-anchor=\"end\" font-size=\"14\" fill=\"#111\">0</text>";
    for (int32_t i = 0; i < days; ++i) {
        const std::string day = AddDays(fromDay, i);
        const auto found = byDay.find(day);
        const int32_t value = found == byDay.end() ? 0 : found->second;
        // Scales to the 200 units of height, rounding down: 4 minutes with a top of 10 give 80. As
        // most is no smaller than any count, a bar cannot rise above the chart.
        const int32_t barHeight = value * Height / most;
        // Centres the 20-wide bar in its 28-wide step, leaving 4 on each side: the first bar
        // starts at 52 and the second at 80.
        const int32_t x = Left + i * BarStep + (BarStep - BarWidth) / 2;
        // The group carries the day and its minutes as data attributes, and its title gives the
        // same as text for the reader, so the value can be had without measuring the bar.
        svg += "<g data-day=\"" + day + "\" data-minutes=\"" + std::to_string(value) + "\"><title>" +
               Escape(day + ": " + std::to_string(value) + "분") + "</title>";
        // SVG's y grows downwards, so a bar starts at the zero line minus its height: 80 high
        // means y = 144, ending at 224.
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(Top + Height - barHeight) + "\" width=\"" +
               std::to_string(BarWidth) + "\" height=\"" + std::to_string(barHeight) + "\" fill=\"#1d6b2f\"/>";
        // Days of 0 get no number, as it would sit on the zero line. Otherwise the number stands 4
        // units above the bar.
        if (value > 0) {
            svg += "<text x=\"" + std::to_string(x + BarWidth / 2) + "\" y=\"" +
                   std::to_string(Top + Height - barHeight - 4) +
                   "\" text-anchor=\"middle\" font-size=\"13\" fill=\"#111\">" + std::to_string(value) + "</text>";
        }
        // Every seventh day and the last are labelled with month and day.
        if (i % 7 == 0 || i == days - 1) {
            // Cuts month and day out by position: 2026-03-02 gives 03/02. With 14 days the labels
            // fall on columns 0, 7 and 13.
            svg += "<text x=\"" + std::to_string(x + BarWidth / 2) + "\" y=\"" + std::to_string(Top + Height + 20) +
                   "\" text-anchor=\"middle\" font-size=\"14\" fill=\"#111\">" + day.substr(5, 2) + "/" +
                   day.substr(8, 2) + "</text>";
        }
        svg += "</g>";
    }
    svg += "</svg>";
    return svg;
}

}  // namespace school::teacher
