#include "rip/TrackTags.h"

TTagChoice TagChoiceFrom(const TRipFormatSettings& settings) {
    TTagChoice choice;
    choice.Title = settings.count(std::string(TagOption::Title)) > 0;
    choice.Track = settings.count(std::string(TagOption::Track)) > 0;
    if (const auto album = settings.find(std::string(TagOption::Album)); album != settings.end())
        choice.Album = album->second;
    return choice;
}

TTrackTags TagsForTrack(int32_t number, const std::string& title, const TTagChoice& choice) {
    TTrackTags tags;
    if (choice.Title) tags.Title = title;
    if (choice.Track) tags.Track = std::to_string(number);
    tags.Album = choice.Album;
    return tags;
}
