#include "rip/RipStep.h"

#include "cd/ACS_CDROM.h"

void PointAtTrack(TCDIn& cd, int32_t track, const std::optional<TSectorRange>& sectors) {
    cd.SetStartTrack(track);
    cd.SetEndTrack(cd.StartTrack());
    if (sectors) cd.SetSectorRange(*sectors);
}

void StartRipStep(TCDIn& cd, TACSFileOut& writer, const TRipStep& step) {
    PointAtTrack(cd, step.Track, step.Sectors);
    writer.FileName = step.FilePath;
    if (step.Format->ApplyTags) step.Format->ApplyTags(writer, TagsForTrack(step.Track, step.Title, step.Tags));
    writer.Run();
}
