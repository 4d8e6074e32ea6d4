"""Reads an iCalendar file with Debian's icalendar parser and prints its events as JSON lines:
uid, summary, description, start and end (ISO form), and the length in seconds. Run it with
Debian's own Python (/usr/bin/python3), which has python3-icalendar."""

import json
import sys

import icalendar


def main(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    print(json.dumps({"version": str(calendar.get("VERSION")), "prodid": str(calendar.get("PRODID"))}))
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        end = event.decoded("DTEND")
        print(json.dumps({
            "uid": str(event.get("UID")),
            "stamp": event.get("DTSTAMP").to_ical().decode(),
            "summary": str(event.get("SUMMARY")),
            "description": str(event.get("DESCRIPTION", "")),
            "start": start.isoformat(),
            "end": end.isoformat(),
            "floating": start.tzinfo is None and end.tzinfo is None,
            "seconds": int((end - start).total_seconds()),
        }))


if __name__ == "__main__":
    main(sys.argv[1])
