// Built-ins of the path resources: queries of the points and the curve, settings, copies,
// point edits and the transforms about the centre of the points; and draw_path.
#include "gamedata/resource_builtins.h"

#include "gamedata/path.h"
#include "gamedata/resource_bindings.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"

namespace {
// Script calls arrive here with an argument list, look up a path by its index and pass the
// remaining arguments to one CPath method or table function. Templates take the getter, field or
// method as a parameter, so that calls of the same shape share one body. Queries answer -1 for a
// missing path, while most edits then do nothing; appending and drawing report an error instead.
// The two tables at the end tie the script names to the routines.
const ResourceKind kPath = {"path", Path_Exists, Path_Name, Path_Delete, Path_Duplicate, Path_Assign};

// The callers test the result for null before they use it.
CPath* PathArg(int argc, const RValue* args) { return ResourceArg<CPath, Path_Data>(argc, args); }

constexpr TRoutine F_PathExists = F_ResourceExists<kPath>;
constexpr TRoutine F_PathGetName = F_ResourceGetName<kPath>;

// The getter is a template argument because a routine's signature has no room for one; each getter
// yields a routine of its own.
template <int (*Get)(const CPath&)>
constexpr TRoutine F_PathGet = F_ResourceGet<CPath, Path_Data, Get>;

// These four adapt member functions to the plain function pointer that F_PathGet takes.
int Kind(const CPath& p) { return p.GetKind(); }
// The flag reaches scripts as 0 or 1.
int Closed(const CPath& p) { return p.GetClosed(); }
int Precision(const CPath& p) { return p.GetPrecision(); }
int Number(const CPath& p) { return p.GetCount(); }

BUILTIN(F_PathGetLength)
{
    // Set first, so that a missing path leaves -1 as the answer.
    Result_Real(result, -1);
    if (const CPath* path = PathArg(argc, args)) Result_Real(result, path->GetPathLength());
}

// A control point's field (argument 1 the point; outside the points the default one).
template <float RPathPoint::*Field>
BUILTIN(F_PathGetPoint)
{
    Result_Real(result, -1);
    // Only a missing path gives -1. For point 99 of a path with 3 points, GetPoint returns its
    // default, so x and y read 0 and the speed 1.
    if (const CPath* path = PathArg(argc, args)) Result_Real(result, path->GetPoint(Arg_Round(argc, args, 1)).*Field);
}

// A value at a fraction of the curve's length (argument 1).
template <float (CPath::*At)(float) const>
BUILTIN(F_PathGetAt)
{
    Result_Real(result, -1);
    // GetPosition clamps the fraction to 0..1, and 0.5 means half the length, not the middle
    // control point. A coordinate can itself be -1, so a script cannot tell a missing path by this
    // result alone.
    if (const CPath* path = PathArg(argc, args)) Result_Real(result, (path->*At)(Arg_Float(argc, args, 1)));
}

BUILTIN(F_PathSetKind)
{
    if (CPath* path = PathArg(argc, args)) path->SetKind(Arg_Round(argc, args, 1));
}

BUILTIN(F_PathSetClosed)
{
    if (CPath* path = PathArg(argc, args)) path->SetClosed(Arg_Flag(argc, args, 1));
}

BUILTIN(F_PathSetPrecision)
{
    // The setter clamps, so a script that passes 12 reads back 8.
    if (CPath* path = PathArg(argc, args)) path->SetPrecision(Arg_Round(argc, args, 1));
}

BUILTIN(F_PathAdd) { Result_Real(result, Path_Add()); }

constexpr TRoutine F_PathDuplicate = F_ResourceDuplicate<kPath>;
constexpr TRoutine F_PathAssign = F_ResourceAssign<kPath>;
constexpr TRoutine F_PathDelete = F_ResourceDelete<kPath>;

BUILTIN(F_PathAppend)
{
    CPath* path = PathArg(argc, args);
    const CPath* source = Path_Data(Arg_Round(argc, args, 1));
    // The target is tested first, so when both paths are missing only the first message is shown.
    // Both indices may name the same path, which CPath::Append handles.
    if (!path)
        Error_Show_Action("Appending to non-existing path.", false);
    else if (!source)
        Error_Show_Action("Appending a non-existing path.", false);
    else
        path->Append(source);
}

BUILTIN(F_PathAddPoint)
{
    if (CPath* path = PathArg(argc, args))
        path->AddPoint(Arg_Float(argc, args, 1), Arg_Float(argc, args, 2), Arg_Float(argc, args, 3));
}

// Point edits of the form (path, point, x, y, speed).
template <void (CPath::*Edit)(int, float, float, float)>
BUILTIN(F_PathEditPoint)
{
    if (CPath* path = PathArg(argc, args))
        (path->*Edit)(Arg_Round(argc, args, 1), Arg_Float(argc, args, 2), Arg_Float(argc, args, 3),
                      Arg_Float(argc, args, 4));
}

BUILTIN(F_PathDeletePoint)
{
    // An index outside the points is ignored by DeletePoint.
    if (CPath* path = PathArg(argc, args)) path->DeletePoint(Arg_Round(argc, args, 1));
}

// Transforms of the whole path without arguments of their own.
template <void (CPath::*Transform)()>
BUILTIN(F_PathTransform)
{
    // Any CPath method without arguments or result fits here; Clear shares this body with the
    // transforms.
    if (CPath* path = PathArg(argc, args)) (path->*Transform)();
}

BUILTIN(F_PathRotate)
{
    if (CPath* path = PathArg(argc, args)) path->Rotate(Arg_Float(argc, args, 1));
}

// Transforms of the form (path, x value, y value).
template <void (CPath::*Transform)(float, float)>
BUILTIN(F_PathTransformXY)
{
    // The two values mean what the method makes of them: factors about the centre for Scale, where
    // 1 changes nothing, and distances for Shift, where 0 does.
    if (CPath* path = PathArg(argc, args)) (path->*Transform)(Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

constexpr TRoutine F_PathGetPointX = F_PathGetPoint<&RPathPoint::x>;
constexpr TRoutine F_PathGetPointY = F_PathGetPoint<&RPathPoint::y>;
constexpr TRoutine F_PathGetPointSpeed = F_PathGetPoint<&RPathPoint::speed>;
constexpr TRoutine F_PathGetX = F_PathGetAt<&CPath::XPosition>;
constexpr TRoutine F_PathGetY = F_PathGetAt<&CPath::YPosition>;
constexpr TRoutine F_PathGetSpeed = F_PathGetAt<&CPath::Speed>;
constexpr TRoutine F_PathInsertPoint = F_PathEditPoint<&CPath::InsertPoint>;
constexpr TRoutine F_PathChangePoint = F_PathEditPoint<&CPath::ChangePoint>;
constexpr TRoutine F_PathClearPoints = F_PathTransform<&CPath::Clear>;
constexpr TRoutine F_PathReverse = F_PathTransform<&CPath::Reverse>;
constexpr TRoutine F_PathMirror = F_PathTransform<&CPath::Mirror>;
constexpr TRoutine F_PathFlip = F_PathTransform<&CPath::Flip>;
constexpr TRoutine F_PathReScale = F_PathTransformXY<&CPath::Scale>;
constexpr TRoutine F_PathShift = F_PathTransformXY<&CPath::Shift>;

BUILTIN(F_DrawPath)
{
    const int path = Arg_RoundFloat(argc, args, 0);
    // Tested here because Path_Draw passes over a missing path silently and the script would get
    // no message.
    if (!Path_Exists(path)) {
        Error_Show_Action("Trying to drawn non-existing path.", false);
        return;
    }
    if (Arg_FlagFloat(argc, args, 3))
        Path_Draw(path, 0, 0, true);
    else
        Path_Draw(path, Arg_Float(argc, args, 1), Arg_Float(argc, args, 2), false);
}

// The number is the count of arguments, the path index included: 5 for path, point, x, y and
// speed. path_name and path_get_name are two names for one routine.
const FunctionEntry kPathFunctions[] = {
    {"path_name", F_PathGetName, 1},
    {"path_exists", F_PathExists, 1},
    {"path_get_name", F_PathGetName, 1},
    {"path_get_length", F_PathGetLength, 1},
    {"path_get_kind", F_PathGet<Kind>, 1},
    {"path_get_closed", F_PathGet<Closed>, 1},
    {"path_get_precision", F_PathGet<Precision>, 1},
    {"path_get_number", F_PathGet<Number>, 1},
    {"path_get_point_x", F_PathGetPointX, 2},
    {"path_get_point_y", F_PathGetPointY, 2},
    {"path_get_point_speed", F_PathGetPointSpeed, 2},
    {"path_get_x", F_PathGetX, 2},
    {"path_get_y", F_PathGetY, 2},
    {"path_get_speed", F_PathGetSpeed, 2},
    {"path_set_kind", F_PathSetKind, 2},
    {"path_set_closed", F_PathSetClosed, 2},
    {"path_set_precision", F_PathSetPrecision, 2},
    {"path_add", F_PathAdd, 0},
    {"path_duplicate", F_PathDuplicate, 1},
    {"path_assign", F_PathAssign, 2},
    {"path_append", F_PathAppend, 2},
    {"path_delete", F_PathDelete, 1},
    {"path_add_point", F_PathAddPoint, 4},
    {"path_insert_point", F_PathInsertPoint, 5},
    {"path_change_point", F_PathChangePoint, 5},
    {"path_delete_point", F_PathDeletePoint, 2},
    {"path_clear_points", F_PathClearPoints, 1},
    {"path_reverse", F_PathReverse, 1},
    {"path_mirror", F_PathMirror, 1},
    {"path_flip", F_PathFlip, 1},
    {"path_rotate", F_PathRotate, 2},
    {"path_rescale", F_PathReScale, 3},
    {"path_shift", F_PathShift, 3},
};

// Registered in the drawing family, between its shapes and its coloured shapes.
const FunctionEntry kPathDrawFunctions[] = {
    {"draw_path", F_DrawPath, 4},
};
}  // namespace

void InitPathFunctions() { Function_Add_Table(kPathFunctions); }
// Kept apart from the other table so that draw_path can be registered at its own place in the
// order.
void InitPathDrawFunctions() { Function_Add_Table(kPathDrawFunctions); }
