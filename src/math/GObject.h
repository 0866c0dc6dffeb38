#pragma once

// Root of every engine class. The destructor is virtual so that deleting an
// object through any of its bases is well defined.
class GObject {
public:
    virtual ~GObject() = default;
    GObject() = default;
    GObject(const GObject&) = default;
    GObject& operator=(const GObject&) = default;

    virtual bool isVisible() const { return visible; }
    virtual void setVisible(bool value) { visible = value; }
    virtual int update(double time, double dt);

protected:
    bool visible = true;
};

// Common base of the value types (vectors, colours, matrices, bounding volumes).
class GMathObject : public GObject {};
