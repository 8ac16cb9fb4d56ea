#pragma once
// The machining-time estimate of the CAM output dialog: the command stream of a job is read back
// command by command, every move's length is turned into millimetres and divided by the feed in
// force, and the times are added up. Lines are told apart by their first characters, in the
// words of the machine's dialect (plotter commands or NC G-code).

#include <optional>
#include <string_view>

#include "cam/machine_file.h"

namespace cam {

// The text after the first occurrence of letter, or nullopt when the text has none.
std::optional<std::string_view> FindCommandLetter(std::string_view text, char letter);

class CamTimeEstimator {
public:
    explicit CamTimeEstimator(const MachineCommandSet& machine);

    // Without a text: back to the start (positions, feeds and heights 0, no time). With one: its
    // lines, split at runs of carriage returns and line feeds, are estimated and their time added.
    void EstimateCamTime(std::optional<std::string_view> text);

    double TotalSeconds() const { return m_total; }

private:
    void EstimateNcLine(std::string_view line);
    void EstimatePlotterLine(std::string_view line);
    void NcMove(std::string_view line, double feed);
    void NcArc(std::string_view line, bool clockwise);
    void PlotterMove(std::string_view numbers, double z);
    void PlotterArc(std::string_view numbers);
    // Adds length (machine units) at feed (mm/s); nothing when the feed is 0.
    void AddTime(double length, double feed);
    double FeedValue(std::string_view number) const;

    bool m_nc;
    double m_millimetresPerUnit;
    double m_rapidFeed;
    double m_speedFactor;
    bool m_feedInMillimetres; // the machine writes its feed as "F%d\n"

    double m_x = 0;
    double m_y = 0;
    double m_z = 0;
    double m_feed = 0;   // NC feed
    double m_xyFeed = 0; // plotter feeds
    double m_zFeed = 0;
    double m_downZ = 0;
    double m_upZ = 0;
    double m_total = 0;
};

} // namespace cam
