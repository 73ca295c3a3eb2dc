#pragma once

#include "imaging/DetailEllipse.h"

#include <vector>

// What the canvas tool that edits detail ellipses asks of its owner: the list
// it edits in place (holding detailEllipsesLock while it changes it), and a
// report after every edit.
class SxEllipseToolCallback
{
public:
    virtual ~SxEllipseToolCallback() = default;
    virtual void ellipsesChanged() = 0;
    virtual std::vector<DetailEllipse>* getEllipses() = 0;
};
