// What the model layer needs from whoever draws it: compiling a zone's display lists and
// deleting them again. The view implements it; the core library itself makes no GL calls.
#pragma once

class ModelClass;
class Zone;

class ListCompiler {
public:
    virtual ~ListCompiler() = default;
    // Compiles the four lists of `zone` (a zone of `model`) from its draw buffers, with
    // `count` points (x, y, z doubles) for its vertex dots. Sets the zone's ListBase.
    virtual void compile(ModelClass& model, Zone& zone, const double* points, int count) = 0;
    // Deletes `count` lists from `base`; base 0 (never built) deletes nothing.
    virtual void deleteLists(unsigned int base, int count) = 0;
};
