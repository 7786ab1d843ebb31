// The iCalendar reading, through libical.
#include "calendar/calendar_file.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

namespace qb {

namespace {

// Rules that never reach the days asked for (a 30 February every year) are given up after
// this many steps, so that no file keeps the import turning.
constexpr size_t kMaxRuleSteps = 2'000'000;

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using RuleIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

int16_t Narrow(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The local date and time of an instant of the file.
CalendarMoment Local(const icaltimetype& t) {
    if (!t.is_date && t.zone != nullptr) {
        const time_t instant = icaltime_as_timet_with_zone(t, t.zone);
        tm local{};
        if (localtime_r(&instant, &local) != nullptr) {
            return {Narrow(local.tm_year + 1900), Narrow(local.tm_mon + 1), Narrow(local.tm_mday),
                    Narrow(local.tm_hour), Narrow(local.tm_min)};
        }
    }
    return {Narrow(t.year), Narrow(t.month), Narrow(t.day), Narrow(t.is_date ? 0 : t.hour),
            Narrow(t.is_date ? 0 : t.minute)};
}

CalendarMoment DateOf(CalendarMoment moment) {
    moment.hour = 0;
    moment.minute = 0;
    return moment;
}

// A time of a property (EXDATE, RDATE, RECURRENCE-ID) in the zone its TZID names, found as
// DTSTART's is: the file's VTIMEZONE of that name, else the system's zone.
icaltimetype InItsZone(icaltimetype t, icalproperty* property, icalcomponent* event) {
    if (t.is_date || t.zone != nullptr) {
        return t;
    }
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (parameter == nullptr) {
        return t;
    }
    const char* tzid = icalparameter_get_tzid(parameter);
    if (tzid == nullptr) {
        return t;
    }
    icaltimezone* zone = nullptr;
    for (icalcomponent* c = event; c != nullptr && zone == nullptr;
         c = icalcomponent_get_parent(c)) {
        zone = icalcomponent_get_timezone(c, tzid);
    }
    if (zone == nullptr) {
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    }
    if (zone == nullptr) {
        zone = icaltimezone_get_builtin_timezone(tzid);
    }
    return zone != nullptr ? icaltime_set_timezone(&t, zone) : t;
}

// Whether two times of the file name the same occurrence: a date matches every time of its
// day.
bool SameOccurrence(const icaltimetype& a, const icaltimetype& b) {
    if (a.is_date || b.is_date) {
        return DateOf(Local(a)) == DateOf(Local(b));
    }
    return icaltime_compare(a, b) == 0;
}

bool Has(const short* parts) {
    return parts[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// Whether a BY part is absent or names exactly `value`.
bool AbsentOrOnly(const short* parts, int value) {
    return !Has(parts) || (parts[0] == value && parts[1] == ICAL_RECURRENCE_ARRAY_MAX);
}

// libical drops the blanks a value starts with, and a note's first line may start with
// blanks that matter: each such blank of a DESCRIPTION stands in as this private-use
// character while libical reads the text, and is a blank again in the event's description.
constexpr std::string_view kKeptBlank = "\xEE\x80\x80"; // U+E000

// The text unfolded (a line end and the blank or tab after it removed), with the leading
// blanks of every DESCRIPTION value standing in as kKeptBlank.
std::string WithDescriptionBlanksKept(std::string_view text) {
    std::string unfolded;
    unfolded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t end = text.compare(i, 2, "\r\n") == 0 ? 2 : text[i] == '\n' ? 1 : 0;
        if (end > 0 && i + end < text.size() && (text[i + end] == ' ' || text[i + end] == '\t')) {
            i += end;
            continue;
        }
        unfolded += text[i];
    }
    std::string kept;
    kept.reserve(unfolded.size());
    size_t line = 0;
    while (line < unfolded.size()) {
        size_t next = unfolded.find('\n', line);
        next = next == std::string::npos ? unfolded.size() : next + 1;
        const std::string_view content(unfolded.data() + line, next - line);
        constexpr std::string_view kName = "DESCRIPTION";
        size_t colon = std::string_view::npos;
        if (content.size() > kName.size() &&
            std::equal(kName.begin(), kName.end(), content.begin(),
                       [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? b - 32 : b); }) &&
            (content[kName.size()] == ':' || content[kName.size()] == ';')) {
            // The value starts after the first colon outside a quoted parameter value.
            bool quoted = false;
            for (size_t k = kName.size(); k < content.size(); ++k) {
                if (content[k] == '"') {
                    quoted = !quoted;
                } else if (content[k] == ':' && !quoted) {
                    colon = k;
                    break;
                }
            }
        }
        if (colon == std::string_view::npos) {
            kept.append(content);
        } else {
            kept.append(content.substr(0, colon + 1));
            size_t k = colon + 1;
            for (; k < content.size() && content[k] == ' '; ++k) {
                kept.append(kKeptBlank);
            }
            kept.append(content.substr(k));
        }
        line = next;
    }
    return kept;
}

std::string TextOf(const char* text) {
    std::string result = text != nullptr ? text : "";
    size_t blanks = 0;
    while (result.compare(blanks * kKeptBlank.size(), kKeptBlank.size(), kKeptBlank) == 0) {
        ++blanks;
    }
    result.replace(0, blanks * kKeptBlank.size(), std::string(blanks, ' '));
    // Line ends as one "\n", whatever the file's writer used.
    std::string lines;
    for (size_t i = 0; i < result.size(); ++i) {
        if (result[i] == '\r') {
            lines += '\n';
            if (i + 1 < result.size() && result[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += result[i];
        }
    }
    return lines;
}

std::string Uid(icalcomponent* event) {
    const char* uid = icalcomponent_get_uid(event);
    return uid != nullptr ? uid : "";
}

struct Days {
    CalendarMoment from;
    CalendarMoment to;
    bool Holds(const CalendarMoment& moment) const {
        const CalendarMoment day = DateOf(moment);
        return day >= DateOf(from) && day < DateOf(to);
    }
};

// A time of the file a day before the first day asked for, in the zone of `like`: where a
// rule's steps may start looking.
icaltimetype DayBefore(const CalendarMoment& day, const icaltimetype& like) {
    icaltimetype t = icaltime_null_time();
    t.year = day.year;
    t.month = day.month;
    t.day = day.day;
    t.is_date = like.is_date;
    t.zone = like.zone;
    icaltime_adjust(&t, -1, 0, 0, 0);
    return t;
}

class EventReader {
public:
    EventReader(const Days& days, CalendarContents& contents) : days_(days), contents_(contents) {}

    // Every VEVENT, VTODO and VJOURNAL of one calendar.
    void Read(icalcomponent* calendar) {
        std::vector<icalcomponent*> events;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
            switch (icalcomponent_isa(c)) {
            case ICAL_VEVENT_COMPONENT:
                events.push_back(c);
                break;
            case ICAL_VTODO_COMPONENT:
                ++contents_.toDos;
                break;
            case ICAL_VJOURNAL_COMPONENT:
                ++contents_.journals;
                break;
            default:
                break;
            }
        }
        // The occurrences that events of their own change, by the UID they change.
        for (icalcomponent* event : events) {
            if (icalproperty* id =
                    icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
                changed_[Uid(event)].push_back(
                    InItsZone(icalproperty_get_recurrenceid(id), id, event));
            }
        }
        for (icalcomponent* event : events) {
            ReadEvent(event);
        }
    }

private:
    void ReadEvent(icalcomponent* component) {
        icalproperty* startProperty =
            icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
        const icaltimetype start =
            startProperty != nullptr ? icalcomponent_get_dtstart(component) : icaltime_null_time();
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
            ++contents_.undated;
            return;
        }
        CalendarEvent event;
        event.summary = TextOf(icalcomponent_get_summary(component));
        event.description = TextOf(icalcomponent_get_description(component));
        event.allDay = start.is_date != 0;
        const icaldurationtype length = Length(component, start);
        event.first = {Local(start), Local(icaltime_add(start, length))};

        if (icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            // One changed occurrence of a repeating event: taken as an occurrence of it.
            event.repeat.frequency = RepeatFrequency::Other;
            event.repeat.exceptions = true;
            if (days_.Holds(event.first.start)) {
                event.occurrences.push_back(event.first);
            }
            contents_.events.push_back(std::move(event));
            return;
        }

        icalproperty* ruleProperty =
            icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
        const bool dated =
            icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY) != nullptr;
        const auto changed = changed_.find(Uid(component));
        event.repeat.exceptions =
            dated || changed != changed_.end() ||
            icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY) != nullptr;
        if (ruleProperty == nullptr && !dated) {
            contents_.events.push_back(std::move(event));
            return;
        }
        icalrecurrencetype rule{};
        if (ruleProperty != nullptr) {
            rule = icalproperty_get_rrule(ruleProperty);
            Describe(rule, start, event.repeat);
            if (icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY) != nullptr) {
                event.repeat.onStartDay = false; // two rules: dates of both
            }
        } else {
            event.repeat.frequency = RepeatFrequency::Other;
        }

        std::vector<icaltimetype> starts;
        if (ruleProperty != nullptr) {
            Expand(rule, start, starts);
        } else if (days_.Holds(Local(start))) {
            starts.push_back(start); // DTSTART is the first occurrence of an RDATE list
        }
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype date = icalproperty_get_rdate(p);
            const icaltimetype t = InItsZone(
                icaltime_is_null_time(date.time) ? date.period.start : date.time, p, component);
            if (!icaltime_is_null_time(t) && days_.Holds(Local(t))) {
                starts.push_back(t);
            }
        }
        std::vector<icaltimetype> removed;
        for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
            removed.push_back(InItsZone(icalproperty_get_exdate(p), p, component));
        }
        if (changed != changed_.end()) {
            removed.insert(removed.end(), changed->second.begin(), changed->second.end());
        }
        for (const icaltimetype& t : starts) {
            const bool gone =
                std::any_of(removed.begin(), removed.end(),
                            [&](const icaltimetype& r) { return SameOccurrence(t, r); });
            if (gone) {
                continue;
            }
            if (event.occurrences.size() == kMaxOccurrences) {
                event.occurrencesCut = true;
                break;
            }
            event.occurrences.push_back({Local(t), Local(icaltime_add(t, length))});
        }
        std::stable_sort(
            event.occurrences.begin(), event.occurrences.end(),
            [](const CalendarSpan& a, const CalendarSpan& b) { return a.start < b.start; });
        event.occurrences.erase(std::unique(event.occurrences.begin(), event.occurrences.end()),
                                event.occurrences.end());
        contents_.events.push_back(std::move(event));
    }

    // How long each occurrence lasts: to DTEND, or for DURATION; a day for a date without
    // either, nothing for a time.
    static icaldurationtype Length(icalcomponent* component, const icaltimetype& start) {
        if (icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY) != nullptr ||
            icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY) != nullptr) {
            const icaltimetype end = icalcomponent_get_dtend(component);
            if (!icaltime_is_null_time(end) && icaltime_compare(end, start) > 0) {
                return icaltime_subtract(end, start);
            }
        }
        icaldurationtype length = icaldurationtype_null_duration();
        if (start.is_date) {
            length.days = 1;
        }
        return length;
    }

    static void Describe(const icalrecurrencetype& rule, const icaltimetype& start,
                         CalendarRepeat& repeat) {
        switch (rule.freq) {
        case ICAL_YEARLY_RECURRENCE:
            repeat.frequency = RepeatFrequency::Yearly;
            break;
        case ICAL_MONTHLY_RECURRENCE:
            repeat.frequency = RepeatFrequency::Monthly;
            break;
        default:
            repeat.frequency = RepeatFrequency::Other;
            break;
        }
        repeat.interval = std::max<int>(1, rule.interval);
        repeat.count = rule.count > 0;
        repeat.until = !icaltime_is_null_time(rule.until);
        const bool monthFits = repeat.frequency == RepeatFrequency::Monthly
                                   ? !Has(rule.by_month)
                                   : AbsentOrOnly(rule.by_month, start.month);
        repeat.onStartDay = !Has(rule.by_second) && !Has(rule.by_minute) && !Has(rule.by_hour) &&
                            !Has(rule.by_day) && !Has(rule.by_year_day) && !Has(rule.by_week_no) &&
                            !Has(rule.by_set_pos) && monthFits &&
                            AbsentOrOnly(rule.by_month_day, start.day);
    }

    // The rule's occurrences whose local day is one of the days asked for.
    void Expand(const icalrecurrencetype& rule, const icaltimetype& start,
                std::vector<icaltimetype>& starts) const {
        RuleIterator steps(icalrecur_iterator_new(rule, start));
        if (!steps) {
            return;
        }
        // A rule without COUNT may start its steps near the first day asked for; one with
        // COUNT has to count from its start.
        const icaltimetype near = DayBefore(days_.from, start);
        if (rule.count <= 0 && icaltime_compare(near, start) > 0) {
            icalrecur_iterator_set_start(steps.get(), near);
        }
        for (size_t step = 0; step < kMaxRuleSteps && starts.size() <= kMaxOccurrences; ++step) {
            const icaltimetype t = icalrecur_iterator_next(steps.get());
            if (icaltime_is_null_time(t)) {
                break;
            }
            // The steps come in order of time, and so of local days.
            const CalendarMoment local = Local(t);
            if (DateOf(local) >= DateOf(days_.to)) {
                break;
            }
            if (days_.Holds(local)) {
                starts.push_back(t);
            }
        }
    }

    Days days_;
    CalendarContents& contents_;
    std::map<std::string, std::vector<icaltimetype>> changed_;
};

} // namespace

CalendarContents ReadCalendar(std::string_view text, const CalendarMoment& from,
                              const CalendarMoment& to) {
    CalendarContents contents;
    if (text.find('\0') != std::string_view::npos) {
        contents.error = "it is not an iCalendar file (it holds a zero byte)";
        return contents;
    }
    icalerror_set_errors_are_fatal(0);
    const std::string copy = WithDescriptionBlanksKept(text);
    Component root(icalparser_parse_string(copy.c_str()));
    std::vector<icalcomponent*> calendars;
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c != nullptr;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
            calendars.push_back(c);
        }
    }
    if (calendars.empty()) {
        contents.error = "it is not an iCalendar file (no BEGIN:VCALENDAR)";
        return contents;
    }
    EventReader reader({from, to}, contents);
    for (icalcomponent* calendar : calendars) {
        reader.Read(calendar);
    }
    return contents;
}

} // namespace qb
