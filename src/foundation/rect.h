// An integer rectangle: left, top, right, bottom (edges included).
#pragma once

struct tagKVRECT {
    int left, top, right, bottom;
};
