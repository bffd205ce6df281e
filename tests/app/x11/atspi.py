#!/usr/bin/python3
"""Reads a running application's accessibility tree over AT-SPI.

  atspi.py PID dump          prints the tree as JSON lines: depth, role, name, description, states
  atspi.py PID press NAME    performs the default action of the first object named NAME
  atspi.py PID centre NAME   prints the screen position of the centre of the first object named NAME
Exits 2 when the application does not show up on the accessibility bus within 20 seconds.
"""
import json
import sys
import time

import pyatspi


def find_application(pid):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    yield depth, node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = find_application(pid)
    if app is None:
        print("application %d not on the accessibility bus" % pid, file=sys.stderr)
        return 2
    if command == "dump":
        for depth, node in walk(app):
            states = node.getState()
            print(json.dumps({
                "depth": depth,
                "role": node.getRoleName(),
                "name": node.name,
                "description": node.description,
                "showing": states.contains(pyatspi.STATE_SHOWING),
                "checked": states.contains(pyatspi.STATE_CHECKED),
                "selected": states.contains(pyatspi.STATE_SELECTED),
            }))
        return 0
    if command == "press":
        for _, node in walk(app):
            if node.name == sys.argv[3]:
                action = node.queryAction()
                action.doAction(0)
                return 0
        print("nothing named %r" % sys.argv[3], file=sys.stderr)
        return 1
    if command == "centre":
        for _, node in walk(app):
            if node.name == sys.argv[3]:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(box.x + box.width // 2, box.y + box.height // 2)
                return 0
        print("nothing named %r" % sys.argv[3], file=sys.stderr)
        return 1
    return 1


if __name__ == "__main__":
    sys.exit(main())
