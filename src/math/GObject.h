#pragma once

// Root of every engine class. The destructor is deliberately not virtual:
// objects are always destroyed through their concrete type.
class GObject {
public:
    virtual bool isVisible() const { return visible; }
    virtual void setVisible(bool value) { visible = value; }
    virtual int update(double time, double dt);

protected:
    bool visible = true;
};

// Common base of the value types (vectors, colours, matrices, bounding volumes).
class GMathObject : public GObject {};
