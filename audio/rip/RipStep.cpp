#include "rip/RipStep.h"

#include "cd/ACS_CDROM.h"

void StartRipStep(TCDIn& cd, TACSFileOut& writer, const TRipStep& step) {
    cd.SetStartTrack(step.Track);
    cd.SetEndTrack(cd.StartTrack());
    writer.FileName = step.FilePath;
    if (step.Format->ApplyTags) step.Format->ApplyTags(writer, TagsForTrack(step.Track, step.Title, step.Tags));
    writer.Run();
}
