#pragma once

class ParamList;
class RenderObject;
struct Vector3;

// The base of the client-side effect plugins (plugin type 2, created by class id). The client
// owns each effect in its list of jobs: Parse once after creation, Update every client frame
// until it answers 0, then the client deletes it.
class Effect {
public:
    Effect() = default;
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Sets the effect up at `position` heading along `direction` with its table parameters.
    virtual void Parse(const Vector3& position, const Vector3& direction, ParamList& params);
    // Advances the effect by dt seconds; 0 when it has finished. The base is finished at once.
    virtual int Update(float dt);
    // Appends at most `capacity` render objects to `out`; answers how many. The base has none.
    virtual int GetRenderObjects(RenderObject** out, int capacity);
};
