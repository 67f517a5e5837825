/*
 * A Recording is an Item with a format, running minutes, track count and float rating. handle()
 * calls Item::handle first, so the Item fields come before these in a dump.
 */
#ifndef _RECORDING_H_
#define _RECORDING_H_

#include <db/lib.h>
#include <cmath>


class Recording : public Item
{
private:
  String myFormat;
  unsigned int myMinutes;
  int myTracks;
  float myRating;
public:
  Recording(Class* aClass) : Item(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Recording,aClass);
  }

  void setFormat(const String& aVal) {
    if (myFormat != aVal) {
      change();
      myFormat = aVal;
    }
  }

  const String& getFormat() const {
    return myFormat;
  }

  void setMinutes(const unsigned int& aVal) {
    if (myMinutes != aVal) {
      change();
      myMinutes = aVal;
    }
  }

  const unsigned int& getMinutes() const {
    return myMinutes;
  }

  void setTracks(const int& aVal) {
    if (myTracks != aVal) {
      change();
      myTracks = aVal;
    }
  }

  const int& getTracks() const {
    return myTracks;
  }

  void setRating(const float& aVal) {
    /* As with Item's price, the sign is compared as well because -0.0f == 0.0f: changing a rating
       of 0.0f to -0.0f still calls change(). */
    if (myRating != aVal || std::signbit(myRating) != std::signbit(aVal)) {
      change();
      myRating = aVal;
    }
  }

  const float& getRating() const {
    return myRating;
  }

  void handle(Handler* h) {
    Item::handle(h);
    h->handleString("Format",myFormat,8);
    h->handleUInt("Minutes",myMinutes);
    h->handleInt("Tracks",myTracks);
    h->handleFloat("Rating",myRating);
  }
};

#endif
