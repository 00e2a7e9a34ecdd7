// The part_* and effect_* built-ins: thin bindings over the particle engine, and the
// particle family's registration table. Indexes, counts, kinds and colours are rounded
// (halves to even), positions and sizes read in single precision, flags true from 0.5.
// The engine ignores indexes that name nothing; the bindings check nothing more.
#include "particles/particle_builtins.h"

#include "particles/particle_effect.h"
#include "particles/particle_system.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// ---- shapes of binding that several names share

template <int (*Create)()>
BUILTIN(F_PartCreate)
{
    // The creating function is a template argument, so types and systems share this body while
    // each name in the table still gets a function of its own. The new index goes back to the
    // script as a real, to be passed as the first argument of later calls.
    Result_Real(result, Create());
}

// (index): an operation on one type or system.
template <void (*Operation)(int)>
BUILTIN(F_PartOnIndex)
{
    // Sets no result. The destroy_all names of the helpers also come here, since they take only
    // the index of the system.
    Operation(Arg_Round(argc, args, 0));
}

// Serves types and systems; helpers need two indexes and use F_PartHelperExists.
template <bool (*Exists)(int)>
BUILTIN(F_PartExists)
{
    // The index is rounded before the test, so asking for 2.6 asks about 3.
    Result_Bool(result, Exists(Arg_Round(argc, args, 0)));
}

// (index, flag)
template <void (*Set)(int, bool)>
BUILTIN(F_PartSetFlag)
{
    // The flag is a threshold, not a test for nonzero: 0.4 switches the setting off, 0.5 switches
    // it on.
    Set(Arg_Round(argc, args, 0), Arg_Flag(argc, args, 1));
}

// (index, min, max, increment, wiggle) of a type.
template <void (*Set)(int, float, float, float, float)>
BUILTIN(F_PartTypeRange)
{
    // Size, speed and direction share this form. Orientation takes a further flag and so has a
    // binding of its own.
    Set(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2), Arg_Float(argc, args, 3),
        Arg_Float(argc, args, 4));
}

// (index, number, type): the particles a type spawns.
template <void (*Set)(int, int, int)>
BUILTIN(F_PartTypeSpawn)
{
    // The number comes before the type here, while F_PartEmitterEmit has the type first. Both are
    // plain integers, so the compiler would not notice a swap.
    Set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
}

// (index, six channel bounds)
template <void (*Set)(int, int, int, int, int, int, int)>
BUILTIN(F_PartTypeChannels)
{
    // The RGB and HSV names differ only in the setter they plug in. The bounds are whole numbers:
    // 127.5 and 128.5 both become 128.
    Set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3),
        Arg_Round(argc, args, 4), Arg_Round(argc, args, 5), Arg_Round(argc, args, 6));
}

// Helpers: (ps) creates and destroys all, (ps, index) destroys, tests and clears.
template <int (*Create)(int)>
BUILTIN(F_PartHelperCreate)
{
    // The argument is the system that will own the helper. The index returned is used together
    // with that system's index in later calls, which is why the other helper bindings start with
    // two integers.
    Result_Real(result, Create(Arg_Round(argc, args, 0)));
}

// Destroys or clears a single helper of a system, for emitters, attractors, destroyers, deflectors
// and changers alike.
template <void (*Operation)(int, int)>
BUILTIN(F_PartHelperOperation)
{
    Operation(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1));
}

template <bool (*Exists)(int, int)>
BUILTIN(F_PartHelperExists)
{
    // Both indexes go to the engine unchecked, as a pair; the system is not tested separately
    // first.
    Result_Bool(result, Exists(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)));
}

// (ps, index, xmin, xmax, ymin, ymax, shape)
template <void (*Set)(int, int, float, float, float, float, int)>
BUILTIN(F_PartHelperRegionShape)
{
    // The bounds go in pairs by axis, not corner by corner: a region from (10, 20) to (110, 70) is
    // passed as 10, 110, 20, 70. Destroyers and changers use this form; deflectors have no shape,
    // and emitters take one more integer after it.
    Set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Float(argc, args, 2), Arg_Float(argc, args, 3),
        Arg_Float(argc, args, 4), Arg_Float(argc, args, 5), Arg_Round(argc, args, 6));
}

// (ps, index, kind)
template <void (*Set)(int, int, int)>
BUILTIN(F_PartHelperKind)
{
    // Has the same signature as F_PartTypeSpawn, but the first integer is a system here and a
    // particle type there. Used for deflectors and changers.
    Set(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
}

// (ps, index, type, number) of an emitter.
template <void (*Emit)(int, int, int, int)>
BUILTIN(F_PartEmitterEmit)
{
    // Burst and stream read the same four integers and differ only in the engine function called.
    Emit(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2), Arg_Round(argc, args, 3));
}

// ---- types

BUILTIN(F_PartTypeShape) { ParticleType_Shape(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)); }

// The three switches are separate flags at arguments 2 to 4 and must keep the script's order,
// since swapping two of them would still compile.
BUILTIN(F_PartTypeSprite)
{
    ParticleType_Sprite(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Flag(argc, args, 2),
                        Arg_Flag(argc, args, 3), Arg_Flag(argc, args, 4));
}

// Both factors stay fractional: rounding would turn a scale of 0.5 into 0.
BUILTIN(F_PartTypeScale)
{
    ParticleType_Scale(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

// Unlike the size and speed ranges, both values of a lifetime are rounded to whole numbers.
BUILTIN(F_PartTypeLife)
{
    ParticleType_Life(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2));
}

// The four values of F_PartTypeRange followed by a flag at argument 5, hence six arguments in the
// table.
BUILTIN(F_PartTypeOrientation)
{
    ParticleType_Orientation(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                             Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Flag(argc, args, 5));
}

// Both values are read as floats, so a weak pull such as 0.1 is not rounded away.
BUILTIN(F_PartTypeGravity)
{
    ParticleType_Gravity(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

// Colours go through Arg_ColourRound, while the type index uses the ordinary rounding.
BUILTIN(F_PartTypeColorMix)
{
    ParticleType_Color_Mix(Arg_Round(argc, args, 0), Arg_ColourRound(argc, args, 1), Arg_ColourRound(argc, args, 2));
}

BUILTIN(F_PartTypeColor1) { ParticleType_Color1(Arg_Round(argc, args, 0), Arg_ColourRound(argc, args, 1)); }

// The one, two and three colour forms call separate engine functions, so the number of colours is
// settled by the name the script uses, not by counting arguments.
BUILTIN(F_PartTypeColor2)
{
    ParticleType_Color2(Arg_Round(argc, args, 0), Arg_ColourRound(argc, args, 1), Arg_ColourRound(argc, args, 2));
}

// Registered twice, as part_type_color3 and as part_type_color; a change here affects both names.
BUILTIN(F_PartTypeColor3)
{
    ParticleType_Color3(Arg_Round(argc, args, 0), Arg_ColourRound(argc, args, 1), Arg_ColourRound(argc, args, 2),
                        Arg_ColourRound(argc, args, 3));
}

// Alpha is a fraction, so it must be read as a float: Arg_Round would turn both 0.3 and 0.5 into
// 0.
BUILTIN(F_PartTypeAlpha1) { ParticleType_Alpha1(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1)); }

BUILTIN(F_PartTypeAlpha2)
{
    ParticleType_Alpha2(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

// Also registered under two names, part_type_alpha3 and part_type_alpha.
BUILTIN(F_PartTypeAlpha3)
{
    ParticleType_Alpha3(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                        Arg_Float(argc, args, 3));
}

// ---- systems and particles

BUILTIN(F_PartSystemDepth) { ParticleSystem_Depth(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1)); }

// Keeps the fraction of both coordinates, so a system can be moved by less than one unit.
BUILTIN(F_PartSystemPosition)
{
    ParticleSystem_Position(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2));
}

// The position is read in floats and the last two arguments as whole numbers.
BUILTIN(F_PartParticlesCreate)
{
    ParticleSystem_Particles_Create(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                                    Arg_Round(argc, args, 3), Arg_Round(argc, args, 4));
}

// The colour sits at argument 4, between the two integers, which moves the last one from 4 to 5
// compared with part_particles_create.
BUILTIN(F_PartParticlesCreateColor)
{
    ParticleSystem_Particles_Create_Color(Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                                          Arg_Round(argc, args, 3), Arg_ColourRound(argc, args, 4),
                                          Arg_Round(argc, args, 5));
}

// The engine's count is an int and is handed to the script as a real.
BUILTIN(F_PartParticlesCount) { Result_Real(result, ParticleSystem_Particles_Count(Arg_Round(argc, args, 0))); }

// ---- helpers

BUILTIN(F_PartEmitterRegion)
{
    // Four float bounds, then two integers. The second integer is what keeps emitters from sharing
    // F_PartHelperRegionShape.
    ParticleSystem_Emitter_Region(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Float(argc, args, 2),
                                  Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Float(argc, args, 5),
                                  Arg_Round(argc, args, 6), Arg_Round(argc, args, 7));
}

// System and helper index first, as in the other helper bindings, then the two coordinates.
BUILTIN(F_PartAttractorPosition)
{
    ParticleSystem_Attractor_Position(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Float(argc, args, 2),
                                      Arg_Float(argc, args, 3));
}

// Mixes three kinds of reading: floats at 2 and 3, a whole number at 4 and a flag at 5. A new
// argument must go at the end or the later positions shift for existing scripts.
BUILTIN(F_PartAttractorForce)
{
    ParticleSystem_Attractor_Force(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Float(argc, args, 2),
                                   Arg_Float(argc, args, 3), Arg_Round(argc, args, 4), Arg_Flag(argc, args, 5));
}

// Six arguments, because no shape is passed on for this region.
BUILTIN(F_PartDeflectorRegion)
{
    ParticleSystem_Deflector_Region(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Float(argc, args, 2),
                                    Arg_Float(argc, args, 3), Arg_Float(argc, args, 4), Arg_Float(argc, args, 5));
}

// Friction keeps its fraction; rounded, 0.25 would become 0.
BUILTIN(F_PartDeflectorFriction)
{
    ParticleSystem_Deflector_Friction(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Float(argc, args, 2));
}

// Arguments 2 and 3 are both type indexes, so their order is all that tells them apart.
BUILTIN(F_PartChangerTypes)
{
    ParticleSystem_Changer_Types(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1), Arg_Round(argc, args, 2),
                                 Arg_Round(argc, args, 3));
}

// ---- effects

template <bool Below>
BUILTIN(F_EffectCreate)
{
    // Below is fixed at compile time and is not a script argument: effect_create_below and
    // effect_create_above read the same five arguments, starting at 0, and differ only in this
    // first value.
    Effect_Create(Below, Arg_Round(argc, args, 0), Arg_Float(argc, args, 1), Arg_Float(argc, args, 2),
                  Arg_Round(argc, args, 3), Arg_ColourRound(argc, args, 4));
}

// Takes no index: the call is not limited to one effect.
BUILTIN(F_EffectClear) { Effect_Clear(); }

// The order of the rows fixes the functions' indexes: never reorder.
const FunctionEntry kParticleFunctions[] = {
    {"part_type_create", F_PartCreate<ParticleType_Create>, 0},
    {"part_type_destroy", F_PartOnIndex<ParticleType_Destroy>, 1},
    {"part_type_exists", F_PartExists<ParticleType_Exists>, 1},
    {"part_type_clear", F_PartOnIndex<ParticleType_Clear>, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeRange<ParticleType_Size>, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeSpawn<ParticleType_Step>, 3},
    {"part_type_death", F_PartTypeSpawn<ParticleType_Death>, 3},
    {"part_type_speed", F_PartTypeRange<ParticleType_Speed>, 5},
    {"part_type_direction", F_PartTypeRange<ParticleType_Direction>, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_color_mix", F_PartTypeColorMix, 3},
    {"part_type_color_rgb", F_PartTypeChannels<ParticleType_Color_RGB>, 7},
    {"part_type_color_hsv", F_PartTypeChannels<ParticleType_Color_HSV>, 7},
    {"part_type_color1", F_PartTypeColor1, 2},
    {"part_type_color2", F_PartTypeColor2, 3},
    {"part_type_color3", F_PartTypeColor3, 4},
    {"part_type_color", F_PartTypeColor3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartSetFlag<ParticleType_Blend>, 2},
    {"part_system_create", F_PartCreate<ParticleSystem_Create>, 0},
    {"part_system_destroy", F_PartOnIndex<ParticleSystem_Destroy>, 1},
    {"part_system_exists", F_PartExists<ParticleSystem_Exists>, 1},
    {"part_system_clear", F_PartOnIndex<ParticleSystem_Clear>, 1},
    {"part_system_draw_order", F_PartSetFlag<ParticleSystem_DrawOrder>, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSetFlag<ParticleSystem_AutomaticUpdate>, 2},
    {"part_system_automatic_draw", F_PartSetFlag<ParticleSystem_AutomaticDraw>, 2},
    {"part_system_update", F_PartOnIndex<ParticleSystem_Update>, 1},
    {"part_system_drawit", F_PartOnIndex<ParticleSystem_Draw>, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_color", F_PartParticlesCreateColor, 6},
    {"part_particles_clear", F_PartOnIndex<ParticleSystem_Particles_Clear>, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartHelperCreate<ParticleSystem_Emitter_Create>, 1},
    {"part_emitter_destroy", F_PartHelperOperation<ParticleSystem_Emitter_Destroy>, 2},
    {"part_emitter_destroy_all", F_PartOnIndex<ParticleSystem_Emitter_DestroyAll>, 1},
    {"part_emitter_exists", F_PartHelperExists<ParticleSystem_Emitter_Exists>, 2},
    {"part_emitter_clear", F_PartHelperOperation<ParticleSystem_Emitter_Clear>, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterEmit<ParticleSystem_Emitter_Burst>, 4},
    {"part_emitter_stream", F_PartEmitterEmit<ParticleSystem_Emitter_Stream>, 4},
    {"part_attractor_create", F_PartHelperCreate<ParticleSystem_Attractor_Create>, 1},
    {"part_attractor_destroy", F_PartHelperOperation<ParticleSystem_Attractor_Destroy>, 2},
    {"part_attractor_destroy_all", F_PartOnIndex<ParticleSystem_Attractor_DestroyAll>, 1},
    {"part_attractor_exists", F_PartHelperExists<ParticleSystem_Attractor_Exists>, 2},
    {"part_attractor_clear", F_PartHelperOperation<ParticleSystem_Attractor_Clear>, 2},
    {"part_attractor_position", F_PartAttractorPosition, 4},
    {"part_attractor_force", F_PartAttractorForce, 6},
    {"part_destroyer_create", F_PartHelperCreate<ParticleSystem_Destroyer_Create>, 1},
    {"part_destroyer_destroy", F_PartHelperOperation<ParticleSystem_Destroyer_Destroy>, 2},
    {"part_destroyer_destroy_all", F_PartOnIndex<ParticleSystem_Destroyer_DestroyAll>, 1},
    {"part_destroyer_exists", F_PartHelperExists<ParticleSystem_Destroyer_Exists>, 2},
    {"part_destroyer_clear", F_PartHelperOperation<ParticleSystem_Destroyer_Clear>, 2},
    {"part_destroyer_region", F_PartHelperRegionShape<ParticleSystem_Destroyer_Region>, 7},
    {"part_deflector_create", F_PartHelperCreate<ParticleSystem_Deflector_Create>, 1},
    {"part_deflector_destroy", F_PartHelperOperation<ParticleSystem_Deflector_Destroy>, 2},
    {"part_deflector_destroy_all", F_PartOnIndex<ParticleSystem_Deflector_DestroyAll>, 1},
    {"part_deflector_exists", F_PartHelperExists<ParticleSystem_Deflector_Exists>, 2},
    {"part_deflector_clear", F_PartHelperOperation<ParticleSystem_Deflector_Clear>, 2},
    {"part_deflector_region", F_PartDeflectorRegion, 6},
    {"part_deflector_kind", F_PartHelperKind<ParticleSystem_Deflector_Kind>, 3},
    {"part_deflector_friction", F_PartDeflectorFriction, 3},
    {"part_changer_create", F_PartHelperCreate<ParticleSystem_Changer_Create>, 1},
    {"part_changer_destroy", F_PartHelperOperation<ParticleSystem_Changer_Destroy>, 2},
    {"part_changer_destroy_all", F_PartOnIndex<ParticleSystem_Changer_DestroyAll>, 1},
    {"part_changer_exists", F_PartHelperExists<ParticleSystem_Changer_Exists>, 2},
    {"part_changer_clear", F_PartHelperOperation<ParticleSystem_Changer_Clear>, 2},
    {"part_changer_region", F_PartHelperRegionShape<ParticleSystem_Changer_Region>, 7},
    {"part_changer_kind", F_PartHelperKind<ParticleSystem_Changer_Kind>, 3},
    {"part_changer_types", F_PartChangerTypes, 4},
    {"effect_create_below", F_EffectCreate<true>, 5},
    {"effect_create_above", F_EffectCreate<false>, 5},
    {"effect_clear", F_EffectClear, 0},
};
// Stops the build when a row is added or lost without changing this number. It does not notice two
// rows that were swapped, nor an argument count that disagrees with its binding; that count should
// be the highest index the binding reads plus one, as 7 + 1 = 8 for part_emitter_region.
static_assert(sizeof(kParticleFunctions) / sizeof(kParticleFunctions[0]) == 82);

}  // namespace

// The only function here visible to other sources. The bindings sit in the unnamed namespace and
// are reached through the table, so one without a row cannot be called from a script.
void InitParticlesFunctions() { Function_Add_Table(kParticleFunctions); }
