// What the model layer needs from whoever draws it: compiling a zone's display lists and
// deleting them again. The view implements it; the core library itself makes no GL calls.
#pragma once

class ModelClass;
class Zone;

// The implementation makes its GL context current itself, so callers need none. The model
// and its zones hold non-owning pointers to it: it must outlive them.
class ListCompiler {
public:
    virtual ~ListCompiler() = default;
    // Compiles the four lists of `zone` (a zone of `model`) from its draw buffers, with
    // `count` points (x, y, z doubles) for its vertex dots. Sets the zone's ListBase.
    // When the model has no list numbers yet (listBase 0 or below) it gets them here, four per
    // zone; the zone then remembers this compiler to delete its lists when it is released.
    virtual void compile(ModelClass& model, Zone& zone, const double* points, int count) = 0;
    // Deletes `count` lists from `base`; base 0 (never built) deletes nothing.
    // A count of 0 or less, or a context that cannot be made current, deletes nothing either.
    virtual void deleteLists(unsigned int base, int count) = 0;
};
